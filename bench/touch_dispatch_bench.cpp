// One touch (began and ended) dispatched through 1,000 listeners (goal: under 50 us).

#include <benchmark/benchmark.h>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/node.h"
#include "eng/scene.h"

namespace {

constexpr int kListeners = 1000;

// Scene-graph listeners on nodes spread over a few levels (as buttons sit in layouts), none of
// which claims, so every one of them hears the touch.
void buildScene() {
    // Begins and ends on a reset director, because the director is one shared object and both
    // benchmarks of the program register listeners with its dispatcher.
    eng::Director::reset();
    eng::Director& director = eng::Director::instance();
    eng::Scene* scene = eng::Scene::create();
    director.runWithScene(scene);
    eng::Node* group = nullptr;
    for (int i = 0; i < kListeners; ++i) {
        // A new group every 20 nodes makes 50 groups. Their second argument to addChild cycles
        // through three values: i = 0, 20, 40 gives 0, 2, 1.
        if (i % 20 == 0) {
            group = eng::Node::create();
            scene->addChild(group, i % 3);
        }
        eng::Node* node = eng::Node::create();
        // Runs from -2 to 2 within a group, so siblings are not added in the order of their
        // values.
        group->addChild(node, i % 5 - 2);
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](eng::Touch* touch) { return touch->location().x < 0; };
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    }
    eng::AutoreleasePool::drain();
}

void BM_TouchThrough1000Listeners(benchmark::State& state) {
    buildScene();
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();
    for (auto _ : state) {
        // Began and ended carry the same id, so each iteration closes the touch it opened and the
        // next one starts afresh. The time reported is for the pair.
        dispatcher.dispatchTouch(eng::TouchPhase::Began, 1, {100, 100});
        dispatcher.dispatchTouch(eng::TouchPhase::Ended, 1, {100, 100});
    }
    eng::Director::reset();
}
BENCHMARK(BM_TouchThrough1000Listeners)->Unit(benchmark::kMicrosecond);

void BM_TouchThrough1000FixedListeners(benchmark::State& state) {
    eng::Director::reset();
    eng::EventDispatcher& dispatcher = eng::Director::instance().eventDispatcher();
    for (int i = 0; i < kListeners; ++i) {
        auto* listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [](eng::Touch* touch) { return touch->location().x < 0; };
        // i % 7 - 3 runs from -3 to 3, and 0 is replaced by 1, so no listener is registered with
        // priority 0. For example i = 3 gives 0 and becomes 1, while i = 4 gives 1 directly;
        // priority 1 therefore holds 286 of the 1,000 listeners.
        dispatcher.addEventListenerWithFixedPriority(listener, i % 7 - 3 == 0 ? 1 : i % 7 - 3);
    }
    eng::AutoreleasePool::drain();
    for (auto _ : state) {
        dispatcher.dispatchTouch(eng::TouchPhase::Began, 1, {100, 100});
        dispatcher.dispatchTouch(eng::TouchPhase::Ended, 1, {100, 100});
    }
    eng::Director::reset();
}
BENCHMARK(BM_TouchThrough1000FixedListeners)->Unit(benchmark::kMicrosecond);

}  // namespace
