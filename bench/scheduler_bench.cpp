// One frame of the scheduler with 10,000 running actions (goal: under 2 ms).

#include <benchmark/benchmark.h>

#include "eng/action.h"
#include "eng/director.h"
#include "eng/node.h"
#include "eng/scene.h"
#include "eng/scheduler.h"

namespace {

constexpr int kNodes = 2500;

// 2,500 nodes with four actions each, of the kinds the scenes run most: a move, a fade, a
// forever loop of a wait and a callback, and a sequence of waits and callbacks.
void buildScene() {
    eng::Director::reset();
    eng::Scene* scene = eng::Scene::create();
    eng::Director::instance().runWithScene(scene);
    for (int i = 0; i < kNodes; ++i) {
        eng::Node* node = eng::Node::create();
        scene->addChild(node);
        node->runAction(eng::MoveBy::create(1e6f, {1, 1}));
        node->runAction(eng::FadeTo::create(1e6f, 0));
        node->runAction(eng::RepeatForever::create(
            eng::Sequence::create(eng::DelayTime::create(0.5f), eng::CallFunc::create([] {}))));
        node->runAction(eng::Sequence::create(eng::DelayTime::create(1e5f),
                                              eng::CallFunc::create([] {}),
                                              eng::DelayTime::create(1e5f)));
    }
    eng::AutoreleasePool::drain();
}

void BM_SchedulerFrameWith10000Actions(benchmark::State& state) {
    buildScene();
    eng::Director& director = eng::Director::instance();
    const float dt = static_cast<float>(director.animationInterval());
    for (auto _ : state) {
        director.actionManager().beginFrame();
        director.scheduler().beginFrame();
        director.actionManager().update(dt);
        director.scheduler().update(dt);
    }
    state.counters["actions"] = static_cast<double>(director.actionManager().totalActionCount());
    eng::Director::reset();
}
BENCHMARK(BM_SchedulerFrameWith10000Actions)->Unit(benchmark::kMicrosecond);

}  // namespace
