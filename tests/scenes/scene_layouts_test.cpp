// A scene's row names every layout its build places, so that the pictures of all of them are
// decoded ahead of the build; a layout the row forgets is decoded in the build's own frame.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/GamePlayScenes.h"
#include "scenes_fixture.h"

namespace {

using SceneLayoutsTest = ScenesTest;

TEST_F(SceneLayoutsTest, EachRowNamesEveryLayoutItsBuildPlaces) {
    for (const GamePlaySceneRow& row : gamePlayScenes()) {
        eng::Director::instance().runWithScene(row.createScene());
        stepFrame();
        auto* scene = runningScreen<GamePlayScene>();
        ASSERT_NE(scene, nullptr) << row.frame.className;
        const std::vector<std::string_view> named = row.frame.layouts();
        for (std::string_view placed : scene->placedLayouts()) {
            EXPECT_NE(std::find(named.begin(), named.end(), placed), named.end())
                << row.frame.className << " places " << placed << ", which its row does not name";
        }
    }
}

}  // namespace
