#pragma once
// One registration of the bridge: the handler that answers one message name for one target.

#include <string>

#include "eng/node.h"
#include "eng/ref.h"

// A handler: a member function of an engine object, called with (the target, the parameter
// object as an untyped pointer, which points at an eng::Value or is null when there is none).
using SEL_CallFuncND = void (eng::Ref::*)(eng::Node*, void*);

// Turns a handler of a class derived from eng::Ref into the registry's selector type.
template <class T>
SEL_CallFuncND bridgeSelector(void (T::*handler)(eng::Node*, void*)) {
    return static_cast<SEL_CallFuncND>(handler);
}

class NDKCallbackNode {
  public:
    // The group comes first: registrations are cleared by group.
    NDKCallbackNode(std::string group, std::string name, SEL_CallFuncND selector,
                    eng::Node* target);

    SEL_CallFuncND getSelector() const { return selector_; }
    // Not retained: null once the target has been destroyed, so a registration that outlives
    // its screen never reaches freed memory.
    eng::Node* getTarget() const { return target_.get(); }
    std::string getName() const { return name_; }
    std::string getGroup() const { return group_; }

    // Without copying, for the registry's walks.
    const std::string& name() const { return name_; }
    const std::string& group() const { return group_; }

  private:
    SEL_CallFuncND selector_;
    std::string name_;
    std::string group_;
    eng::WeakRef<eng::Node> target_;
};
