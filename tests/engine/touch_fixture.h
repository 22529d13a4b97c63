#pragma once
// A running scene with pictures on the search paths, and touches delivered straight to the
// event dispatcher in design units.

#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/file_utils.h"
#include "eng/scene.h"
#include "eng/texture_cache.h"
#include "engine/temp_folder.h"
#include "engine/test_pictures.h"

namespace testing_support {

class TouchFixture : public ::testing::Test {
  public:
    void SetUp() override {
        eng::Director::reset();
        eng::FileUtils::reset();
        eng::FileUtils::instance().setAssetRoot(assets.path());
        ASSERT_TRUE(writeSolidPng(assets / "normal.png", 100, 40));
        ASSERT_TRUE(writeSolidPng(assets / "pressed.png", 100, 40));
        ASSERT_TRUE(writeSolidPng(assets / "small.png", 10, 10));
        scene = eng::Scene::create();
        eng::Director::instance().runWithScene(scene);
        eng::Director::instance().stepFrame();
    }
    void TearDown() override {
        eng::Director::reset();
        eng::TextureCache::instance().removeAll();
        eng::FileUtils::reset();
    }

    void touch(eng::TouchPhase phase, eng::Vec2 at, int id = 1) {
        eng::Director::instance().eventDispatcher().dispatchTouch(phase, id, at);
    }
    void tap(eng::Vec2 at) {
        touch(eng::TouchPhase::Began, at);
        touch(eng::TouchPhase::Ended, at);
    }
    // A listener on the scene itself, under everything on it, that claims whatever reaches it
    // and counts those touches in touchesBelow: what a swallowing widget keeps from it shows.
    void listenBelow() {
        auto* below = eng::EventListenerTouchOneByOne::create();
        below->onTouchBegan = [this](eng::Touch*) {
            ++touchesBelow;
            return true;
        };
        eng::Director::instance().eventDispatcher().addEventListenerWithSceneGraphPriority(below,
                                                                                           scene);
    }

    TempFolder assets;
    eng::Scene* scene = nullptr;
    int touchesBelow = 0;
};

}  // namespace testing_support
