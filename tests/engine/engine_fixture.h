#pragma once
// Every engine test starts from a clean director and leaves one behind.

#include <gtest/gtest.h>

#include "eng/director.h"
#include "eng/scene.h"

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::Director::reset(); }
    void TearDown() override { eng::Director::reset(); }

    eng::Director& director() { return eng::Director::instance(); }

    eng::Scene* runNewScene() {
        eng::Scene* scene = eng::Scene::create();
        director().runWithScene(scene);
        return scene;
    }
};
