#include "autoplay.h"

#include <filesystem>
#include <sstream>
#include <string_view>

#include "scenes/GamePlaySceneSettings.h"
#include "scenes/GamePlayScenes.h"

namespace app {
namespace {

// The launch runs 6.4 s to the main menu; its privacy popup waits for nothing.
constexpr std::string_view kToSceneSelection = R"(wait 8
shot main-menu
tapnode Play
wait 2
shot scene-selection
)";

constexpr std::string_view kToLevelComplete = R"(wait 0.5
shot level-complete
)";

constexpr std::string_view kPopupToNextScene = R"(tapnode bg/next
wait 0.6
)";

constexpr std::string_view kPopupToSceneSelection = R"(tapnode bg/home
wait 0.6
)";

// A stand-in's home button, a point inside it whether a banner squeezes the layer or not.
constexpr std::string_view kStandInToSceneSelection = R"(shot stand-in
tap 60 555
wait 0.6
)";

// The party's camera has faded to the photo screen: save, then home to the main menu.
constexpr std::string_view kPhotoScreenToMainMenu = R"(wait 0.9
shot photo
tap 120 80
wait 0.5
tap 120 220
wait 0.6
shot main-menu-again
)";

// Numbers the `shot NAME` lines into the shots folder, or drops them when there is none.
class ScriptWriter {
  public:
    explicit ScriptWriter(const std::string& shotsFolder) : shotsFolder_(shotsFolder) {}

    void append(std::string_view steps) {
        std::istringstream lines{std::string(steps)};
        for (std::string line; std::getline(lines, line);) {
            constexpr std::string_view kShot = "shot ";
            if (line.starts_with(kShot)) {
                if (shotsFolder_.empty())
                    continue;
                ++shots_;
                const std::string number = (shots_ < 10 ? "0" : "") + std::to_string(shots_) + "-";
                line = "shot " + (std::filesystem::path(shotsFolder_) /
                                  (number + line.substr(kShot.size()) + ".png"))
                                     .string();
            }
            text_ += line;
            text_ += '\n';
        }
    }
    const std::string& text() const { return text_; }

  private:
    std::string shotsFolder_;
    std::string text_;
    int shots_ = 0;
};

}  // namespace

std::string autoplayScript(const std::string& shotsFolder) {
    ScriptWriter script(shotsFolder);
    script.append(kToSceneSelection);
    // Where the last scene played has left the game: scene selection is the way into a scene
    // that does not follow on from the one before.
    enum class Place { SceneSelection, LevelComplete, NextScene } place = Place::SceneSelection;
    for (int scene = 1; scene <= int(GamePlaySceneId::Party) + 1; ++scene) {
        const std::string_view steps = gamePlaySceneAutoplay(scene);
        if (steps.empty()) {
            // A scene that cannot play itself yet is passed by.
            if (place == Place::LevelComplete) {
                script.append(kPopupToSceneSelection);
            } else if (place == Place::NextScene) {
                script.append(kStandInToSceneSelection);
            }
            place = Place::SceneSelection;
            continue;
        }
        if (place == Place::SceneSelection) {
            script.append("tapnode btn" + std::to_string(scene) + "\nwait 0.6\n");
        } else if (place == Place::LevelComplete) {
            script.append(kPopupToNextScene);
        }
        script.append(steps);
        // A scene without a level-complete popup leaves by its own steps.
        if (gamePlaySceneSettings(GamePlaySceneId(scene - 1)).levelNumber != 0) {
            script.append(kToLevelComplete);
            place = Place::LevelComplete;
        } else {
            place = Place::NextScene;
        }
    }
    if (place == Place::NextScene) {
        script.append(kPhotoScreenToMainMenu);
    }
    script.append("quit\n");
    return script.text();
}

}  // namespace app
