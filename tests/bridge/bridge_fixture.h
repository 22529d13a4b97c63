#pragma once
// What every bridge test stands on: a clean director with a running scene on a 960 x 1000 pixel
// screen, a writable folder of its own, an empty registry and a freshly configured Java side
// (the JVM itself is started once for the process by the global environment).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/JavaSide.h"
#include "bridge/NDKCallbackNode.h"
#include "eng/event_sink.h"
#include "eng/node.h"
#include "eng/scene.h"

// A node with a handler that counts its calls and keeps the parameters it was given.
class AnswerListener : public eng::Node {
  public:
    static AnswerListener* create() { return eng::create<AnswerListener>(); }
    void onAnswer(eng::Node* sender, void* params);

    int calls = 0;
    eng::Node* sender = nullptr;
    bool hadParams = false;
    std::string bundleId;
    static int callsEverywhere;
};

inline const SEL_CallFuncND kOnAnswer = bridgeSelector(&AnswerListener::onAnswer);

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    JavaSideDef javaDef() const;
    // Every "json" of the "bridge" events going in direction `dir` ("out" or "in").
    std::vector<std::string> bridgeTexts(const char* dir) const;
    std::vector<std::string> logLines() const;

    std::filesystem::path folder_;
    eng::Scene* scene_ = nullptr;
    eng::EventRecorder events_;
};
