/*
 * Fills in one registration, moving both strings into it.
 */
#include "bridge/NDKCallbackNode.h"

#include <utility>

// Initializers follow member order, not parameter order.
NDKCallbackNode::NDKCallbackNode(std::string group, std::string name, SEL_CallFuncND selector,
                                 eng::Node* target)
    : selector_(selector), name_(std::move(name)), group_(std::move(group)), target_(target) {}
