// Whatever starts a delay, and whenever in the frame it does, the delay of D seconds fires
// exactly ceil(30 D) frames after the frame that started it.

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "eng/action.h"
#include "eng/event_dispatcher.h"
#include "eng/node.h"
#include "eng/scheduler.h"
#include "engine_fixture.h"

using namespace eng;

namespace {

// Where in the frame something is started.
enum class Source { Between, Touch, Key, Posted, AnswerPump, ActionCallback, SchedulerCallback };

// How the delay is made.
enum class Timer { Sequence, ScheduleOnce };

// One combination of starting point, timer and delay length; each becomes a test of its own.
struct Case {
    Source source;
    Timer timer;
    float seconds;
};

// Builds the test's name, such as TouchSequence100ms. GoogleTest accepts only letters, digits and
// underscores, so the delay is written in whole milliseconds rather than with a decimal point.
std::string describe(const ::testing::TestParamInfo<Case>& info) {
    // Indexed by the value of Source, so the order must match the enum.
    static const char* const kSources[] = {
        "Between", "Touch", "Key", "Posted", "AnswerPump", "ActionCallback", "SchedulerCallback"};
    const Case& c = info.param;
    return std::string(kSources[static_cast<int>(c.source)]) +
           (c.timer == Timer::Sequence ? "Sequence" : "ScheduleOnce") +
           std::to_string(static_cast<int>(std::lround(c.seconds * 1000))) + "ms";
}

class FrameOrderTest : public EngineTest, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runNewScene();
        node = Node::create();
        scene->addChild(node);
    }

    // Starts the delay; records the frame it starts in and the frame it fires in.
    void startDelay() {
        startedAt = static_cast<int64_t>(director().frameIndex());
        const Case& c = GetParam();
        // Reads the frame index when the delay fires, not when it is set up.
        auto fire = [this] { firedAt = static_cast<int64_t>(director().frameIndex()); };
        if (c.timer == Timer::Sequence) {
            node->runAction(Sequence::create(DelayTime::create(c.seconds), CallFunc::create(fire)));
        } else {
            node->scheduleOnce(fire, c.seconds, "delay");
        }
    }

    // Arranges for startDelay() to run from the case's source on the next frame (or now).
    void startFromSource() {
        EventDispatcher& events = director().eventDispatcher();
        switch (GetParam().source) {
            case Source::Between:
                startDelay();
                break;
            case Source::Touch: {
                auto* listener = EventListenerTouchOneByOne::create();
                // Returning true claims the touch. The delay starts while touches are being
                // dispatched, not when the touch is queued below.
                listener->onTouchBegan = [this](Touch*) {
                    startDelay();
                    return true;
                };
                events.addEventListenerWithSceneGraphPriority(listener, node);
                events.queueTouch(TouchPhase::Began, 1, {480, 320});
                break;
            }
            case Source::Key: {
                auto* listener = EventListenerKeyboard::create();
                listener->onKeyReleased = [this](int) { startDelay(); };
                events.addEventListenerWithSceneGraphPriority(listener, node);
                events.queueKey(6);
                break;
            }
            case Source::Posted: {
                // Only the posting happens on the worker; startDelay() itself runs on the engine
                // thread. Joining here makes sure the task is queued before the next frame is
                // stepped.
                std::thread worker(
                    [this] { director().postToEngineThread([this] { startDelay(); }); });
                worker.join();
                break;
            }
            case Source::AnswerPump:
                // A pump that serves once: it unsets itself so that later frames do not start the
                // delay again and overwrite startedAt.
                director().setAnswerPump([this] {
                    director().setAnswerPump(nullptr);
                    startDelay();
                });
                break;
            case Source::ActionCallback:
                node->runAction(CallFunc::create([this] { startDelay(); }));
                break;
            case Source::SchedulerCallback:
                // The zero delay is only a way into a scheduler callback, so that the measured
                // delay is started from inside one.
                node->scheduleOnce([this] { startDelay(); }, 0.0f, "start");
                break;
        }
    }

    Scene* scene = nullptr;
    Node* node = nullptr;
    // Both stay at -1 until their moment comes, which is how the test tells that a start or a
    // firing never happened.
    int64_t startedAt = -1;
    int64_t firedAt = -1;
};

TEST_P(FrameOrderTest, ADelayFiresExactlyItsFramesAfterTheFrameThatStartedIt) {
    // Moves off frame 0 first, so a genuine start has an index of at least 3.
    director().stepFrames(3);
    startFromSource();
    // The small subtraction keeps a product a hair above a whole number from costing an extra
    // frame: 0.3 s gives 9 frames and 7.5 s gives 225.
    const int frames = static_cast<int>(std::ceil(GetParam().seconds * 30 - 1e-6));
    // The longest delay needs 225 frames, so 400 leaves ample room and still ends the loop if the
    // delay never fires.
    while (firedAt < 0 && director().frameIndex() < 400) {
        director().stepFrame();
    }
    // Fails here if the source never ran startDelay(), since startedAt would still be -1.
    ASSERT_GE(startedAt, 3);
    EXPECT_EQ(firedAt - startedAt, frames) << "started on frame " << startedAt;
}

// Seven sources, two timers and five lengths make 70 cases. The lengths come to 30, 15, 3, 9 and
// 225 frames.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Source source : {Source::Between, Source::Touch, Source::Key, Source::Posted,
                          Source::AnswerPump, Source::ActionCallback, Source::SchedulerCallback}) {
        for (Timer timer : {Timer::Sequence, Timer::ScheduleOnce}) {
            for (float seconds : {1.0f, 0.5f, 0.1f, 0.3f, 7.5f}) {
                cases.push_back({source, timer, seconds});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EverySource, FrameOrderTest, ::testing::ValuesIn(allCases()), describe);

}  // namespace
