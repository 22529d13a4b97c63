#pragma once
// Points the file search at the asset tree this build generates, with the game's five search
// paths in the order the launch appends them, so bare names ("soundOn.png", "MainMenu.csb")
// resolve as they do in the game.

#include "eng/file_utils.h"

namespace testing_support {

inline void useGeneratedAssets() {
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setAssetRoot(QM_ASSET_DIR);
    for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop"}) {
        files.addSearchPath(path);
    }
}

}  // namespace testing_support
