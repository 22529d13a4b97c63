/*
 * Checks who hears a touch or key, in what order, and what ends a listener's interest in it.
 * Listeners write short phrases into the fixture's log, and a test compares the whole log, so an
 * extra or missing call shows as well as a wrong order. Most tests send touches straight to the
 * dispatcher; those about queued input or passing time step the director, which delivers what was
 * queued. Each test begins with a fresh director and a new running scene.
 */
#include <string>
#include <vector>

#include "eng/event_dispatcher.h"
#include "eng/node.h"
#include "engine_fixture.h"

using namespace eng;

class EventDispatcherTest : public EngineTest {
  protected:
    // The base class resets the director first, so the scene has to be run afterwards. It must be
    // on stage because listeners tied to nodes off stage hear nothing.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runNewScene();
    }
    EventDispatcher& dispatcher() { return director().eventDispatcher(); }

    // A listener that logs "<name> <phase>" and claims when `claims` says so.
    EventListenerTouchOneByOne* logging(const std::string& name, bool claims, bool swallows) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallows);
        // The name and the answer are captured by value, since the callbacks run long after this
        // function has returned.
        l->onTouchBegan = [this, name, claims](Touch*) {
            heard.push_back(name + " began");
            return claims;
        };
        l->onTouchMoved = [this, name](Touch*) { heard.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](Touch*) { heard.push_back(name + " ended"); };
        l->onTouchCancelled = [this, name](Touch*) { heard.push_back(name + " cancelled"); };
        return l;
    }
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    // Goes directly to the dispatcher with design coordinates, so no frame is needed. The end is
    // sent whether or not anyone claimed the beginning.
    void tap(Vec2 at = {10, 10}) {
        dispatcher().dispatchTouch(TouchPhase::Began, 1, at);
        dispatcher().dispatchTouch(TouchPhase::Ended, 1, at);
    }

    Scene* scene = nullptr;
    std::vector<std::string> heard;
};

TEST_F(EventDispatcherTest, TopmostNodeHearsFirstBetweenTheFixedPriorities) {
    // Nodes are added out of z-order and listeners registered in a mixed order, so neither can
    // account for the result. A child at z 0 lies over its parent and is heard before it; a child
    // at -1 lies under its parent and is heard after it.
    Node* low = child(scene, 0);
    Node* high = child(scene, 2);
    Node* middle = child(scene, 1);
    Node* overHigh = child(high, 0);
    Node* underLow = child(low, -1);
    dispatcher().addEventListenerWithFixedPriority(logging("fixed+5", false, false), 5);
    dispatcher().addEventListenerWithFixedPriority(logging("fixed+1", false, false), 1);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("low", false, false), low);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("underLow", false, false),
                                                        underLow);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("middle", false, false), middle);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("high", false, false), high);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("overHigh", false, false),
                                                        overHigh);
    dispatcher().addEventListenerWithFixedPriority(logging("fixed-1", false, false), -1);
    dispatcher().dispatchTouch(TouchPhase::Began, 1, {0, 0});
    // Negative fixed priorities come first, then nodes from the top down, then positive priorities
    // in rising order. Nobody claims the touch, so it travels the full length of the list.
    EXPECT_EQ(heard, (std::vector<std::string>{"fixed-1 began", "overHigh began", "high began",
                                               "middle began", "low began", "underLow began",
                                               "fixed+1 began", "fixed+5 began"}));
}

TEST_F(EventDispatcherTest, SwallowingClaimStopsTheTouchButARefusalDoesNot) {
    Node* bottom = child(scene, 0);
    Node* top = child(scene, 1);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("bottom", true, false), bottom);
    auto* topListener = logging("top", false, true);
    dispatcher().addEventListenerWithSceneGraphPriority(topListener, top);
    tap();
    // The top listener is set to swallow, but that takes effect only with a claim. It refused, so
    // the touch went on to the bottom one, and the top one hears no ended call.
    EXPECT_EQ(heard, (std::vector<std::string>{"top began", "bottom began", "bottom ended"}));

    heard.clear();
    // Only the began callback is exchanged; the registration, the swallow flag and the ended
    // callback stay as they were. Now the claim keeps the touch from the bottom listener in both
    // phases.
    topListener->onTouchBegan = [this](Touch*) {
        heard.push_back("top claims");
        return true;
    };
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"top claims", "top ended"}));
}

TEST_F(EventDispatcherTest, OnlyClaimedTouchesMoveAndEnd) {
    dispatcher().addEventListenerWithSceneGraphPriority(logging("claims", true, false),
                                                        child(scene, 0));
    dispatcher().addEventListenerWithSceneGraphPriority(logging("refuses", false, false),
                                                        child(scene, 1));
    dispatcher().dispatchTouch(TouchPhase::Began, 1, {1, 1});
    dispatcher().dispatchTouch(TouchPhase::Moved, 1, {2, 2});
    dispatcher().dispatchTouch(TouchPhase::Cancelled, 1, {3, 3});
    // Cancelling closed the claim, so this later move with the same id reaches nobody.
    dispatcher().dispatchTouch(TouchPhase::Moved, 1, {4, 4});
    EXPECT_EQ(heard, (std::vector<std::string>{"refuses began", "claims began", "claims moved",
                                               "claims cancelled"}));
}

TEST_F(EventDispatcherTest, TouchCarriesItsLocations) {
    auto* l = EventListenerTouchOneByOne::create();
    std::vector<Vec2> seen;
    l->onTouchBegan = [](Touch*) { return true; };
    l->onTouchMoved = [&](Touch* t) {
        // Each move overwrites the list, so the final check sees the second move alone: now at (5,
        // 6), before that at (3, 4), begun at (1, 2). The shared id 4 is what links the three
        // calls into one touch.
        seen = {t->location(), t->previousLocation(), t->startLocation()};
    };
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    dispatcher().dispatchTouch(TouchPhase::Began, 4, {1, 2});
    dispatcher().dispatchTouch(TouchPhase::Moved, 4, {3, 4});
    dispatcher().dispatchTouch(TouchPhase::Moved, 4, {5, 6});
    EXPECT_EQ(seen, (std::vector<Vec2>{{5, 6}, {3, 4}, {1, 2}}));
}

TEST_F(EventDispatcherTest, RemovingEveryListenerFromInsideACallbackIsSafe) {
    auto* first = logging("first", true, false);
    first->onTouchBegan = [this](Touch*) {
        heard.push_back("first clears");
        // This removes the listener whose callback is still running, along with those still
        // waiting for the same touch. None of them may be called afterwards, and the claim
        // returned below earns no ended call.
        dispatcher().removeAllEventListeners();
        return true;
    };
    dispatcher().addEventListenerWithSceneGraphPriority(first, child(scene, 1));
    dispatcher().addEventListenerWithSceneGraphPriority(logging("second", true, false),
                                                        child(scene, 0));
    dispatcher().addEventListenerWithFixedPriority(logging("fixed", true, false), 1);
    tap();
    EXPECT_EQ(heard, std::vector<std::string>{"first clears"});
    EXPECT_EQ(dispatcher().listenerCount(), 0u);

    heard.clear();
    // The same touch id is used again, to show that neither the removal nor the abandoned claim
    // leaves the dispatcher stuck.
    dispatcher().addEventListenerWithFixedPriority(logging("fresh", true, false), 1);
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"fresh began", "fresh ended"}));
}

TEST_F(EventDispatcherTest, ListenerOfANodeOffStageOrPausedHearsNothing) {
    Node* offstage = Node::create();
    // No parent holds this node yet, so the test keeps its own reference, given back at the end.
    offstage->retain();
    dispatcher().addEventListenerWithSceneGraphPriority(logging("node", true, false), offstage);
    tap();
    EXPECT_TRUE(heard.empty());
    scene->addChild(offstage);
    // Being on stage is not enough: a paused node's listener stays registered but silent, and
    // resume() makes it hear again without a new registration.
    offstage->pause();
    tap();
    EXPECT_TRUE(heard.empty());
    offstage->resume();
    tap();
    EXPECT_EQ(heard, (std::vector<std::string>{"node began", "node ended"}));
    offstage->release();
}

TEST_F(EventDispatcherTest, RemovedNodeTakesItsListenersAlong) {
    Node* node = child(scene, 0);
    dispatcher().addEventListenerWithSceneGraphPriority(logging("node", true, false), node);
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
    node->removeFromParent();
    // The count drops at once, with no frame stepped in between.
    EXPECT_EQ(dispatcher().listenerCount(), 0u);
}

TEST_F(EventDispatcherTest, DisabledListenerIsSkipped) {
    auto* l = logging("l", true, false);
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    // Switched off after registering, so the flag has to be looked at when the touch is
    // dispatched, not when the listener is added.
    l->setEnabled(false);
    tap();
    EXPECT_TRUE(heard.empty());
}

TEST_F(EventDispatcherTest, QueuedKeyIsAPressThenARelease) {
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](int code) { heard.push_back("pressed " + std::to_string(code)); };
    keys->onKeyReleased = [this](int code) { heard.push_back("released " + std::to_string(code)); };
    dispatcher().addEventListenerWithSceneGraphPriority(keys, scene);
    dispatcher().queueKey(kKeyBack);
    dispatcher().queueKey(kKeyBackAlternative);
    // Queued keys wait for the next frame. One step then delivers both keys in queue order, each
    // as a press followed by its release.
    EXPECT_TRUE(heard.empty());
    director().stepFrame();
    EXPECT_EQ(heard,
              (std::vector<std::string>{"pressed 6", "released 6", "pressed 7", "released 7"}));
}

TEST_F(EventDispatcherTest, QueuedTouchIsConvertedFromViewPixels) {
    auto view = std::make_unique<View>("window", Size{1920, 1280});
    view->setDesignResolution({960, 640}, ResolutionPolicy::ExactFit);
    director().setView(std::move(view));
    auto* l = EventListenerTouchOneByOne::create();
    Vec2 at;
    l->onTouchBegan = [&](Touch* t) {
        at = t->location();
        return true;
    };
    dispatcher().addEventListenerWithFixedPriority(l, -1);
    // Queued touches are in view pixels, unlike those given to dispatchTouch(). With a scale of 2
    // both ways and y turned over, (200, 1280) becomes x = 100 and y = 640 - 1280 / 2 = 0.
    dispatcher().queueTouch(TouchPhase::Began, 1, {200, 1280});
    director().stepFrame();
    EXPECT_EQ(at, Vec2(100, 0));
}

TEST_F(EventDispatcherTest, ListenerRegistersOnce) {
    auto* l = logging("l", true, false);
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    dispatcher().addEventListenerWithFixedPriority(l, 2);
    dispatcher().addEventListenerWithFixedPriority(logging("zero", true, false), 0);
    // Three calls leave one listener: the same one given twice counts once, and a fixed priority
    // of 0 is not accepted.
    EXPECT_EQ(dispatcher().listenerCount(), 1u);
}

TEST_F(EventDispatcherTest, AccelerationAndContactListenersRegisterAndStaySilent) {
    bool heardReading = false;
    dispatcher().addEventListenerWithSceneGraphPriority(
        EventListenerAcceleration::create(
            [&](const EventListenerAcceleration::Reading&) { heardReading = true; }),
        scene);
    auto* contact = EventListenerPhysicsContact::create();
    contact->onContactBegin = [](EventListenerPhysicsContact::Contact&) { return false; };
    dispatcher().addEventListenerWithSceneGraphPriority(contact, scene);
    // One simulated second passes without a reading, yet both listeners stay registered.
    director().stepFrames(30);
    EXPECT_FALSE(heardReading);
    EXPECT_EQ(dispatcher().listenerCount(), 2u);
}

TEST_F(EventDispatcherTest, TouchBeginningAgainDropsTheOldClaim) {
    auto* first = logging("first", true, false);
    dispatcher().addEventListenerWithFixedPriority(first, 1);
    auto* second = logging("second", false, false);
    dispatcher().addEventListenerWithFixedPriority(second, 2);
    // The first listener claims without swallowing, so the second hears the touch too and refuses
    // it.
    dispatcher().dispatchTouch(TouchPhase::Began, 1, {0, 0});
    first->onTouchBegan = [this](Touch*) { return heard.push_back("first refuses"), false; };
    second->onTouchBegan = [this](Touch*) { return heard.push_back("second claims"), true; };
    // The same id begins again with no end in between, and the answers are reversed. Only the
    // newer claim counts, so the ended call goes to the second listener and not to the first.
    dispatcher().dispatchTouch(TouchPhase::Began, 1, {0, 0});
    dispatcher().dispatchTouch(TouchPhase::Ended, 1, {0, 0});
    EXPECT_EQ(heard, (std::vector<std::string>{"first began", "second began", "first refuses",
                                               "second claims", "second ended"}));
}
