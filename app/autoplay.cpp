#include "autoplay.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "scenes/GamePlayScenes.h"

namespace app {
namespace {

// The launch runs 6.4 s to the main menu; its privacy popup waits for nothing.
constexpr std::string_view kToSceneSelection = R"(wait 8
shot main-menu
tapnode Play
wait 2
shot scene-selection
tapnode btn1
wait 0.6
)";

constexpr std::string_view kPopupToNextScene = R"(wait 0.5
shot level-complete
tapnode bg/next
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
    // `shotsBefore`: the shots of the plays before, which the numbers go on from.
    explicit ScriptWriter(const std::string& shotsFolder, int shotsBefore = 0)
        : shotsFolder_(shotsFolder), shots_(shotsBefore) {}

    void append(std::string_view steps) {
        std::istringstream lines{std::string(steps)};
        for (std::string line; std::getline(lines, line);) {
            constexpr std::string_view kShot = "shot ";
            if (line.starts_with(kShot)) {
                if (shotsFolder_.empty())
                    continue;
                ++shots_;
                // Appended piece by piece: GCC 12 takes a literal added in front of a temporary
                // string for an overlapping copy (-Wrestrict).
                char number[16];
                std::snprintf(number, sizeof number, "%02d-", shots_);
                std::string file = number;
                file += line.substr(kShot.size());
                file += ".png";
                line = "shot ";
                line += (std::filesystem::path(shotsFolder_) / file).string();
            }
            text_ += line;
            text_ += '\n';
        }
    }
    const std::string& text() const { return text_; }
    int shots() const { return shots_; }

  private:
    std::string shotsFolder_;
    std::string text_;
    int shots_ = 0;
};

void appendPlay(ScriptWriter& script) {
    script.append(kToSceneSelection);
    for (const GamePlaySceneRow& scene : gamePlayScenes()) {
        script.append(scene.autoplaySteps());
        // A scene without a level-complete popup leaves by its own steps.
        if (scene.frame.levelNumber != 0) {
            script.append(kPopupToNextScene);
        }
    }
    script.append(kPhotoScreenToMainMenu);
}

}  // namespace

std::string autoplayScript(const std::string& shotsFolder, int plays) {
    std::string text;
    for (int play = 0; play < plays; ++play)
        text += autoplayPlay(shotsFolder, play, plays).text;
    return text;
}

AutoplayPlay autoplayPlay(const std::string& shotsFolder, int play, int plays) {
    // Every play is the same steps: the plays before take as many lines and shots as one.
    ScriptWriter one(shotsFolder);
    appendPlay(one);
    ScriptWriter script(shotsFolder, play * one.shots());
    appendPlay(script);
    if (play + 1 == plays)
        script.append("quit\n");
    const auto linesOfOne = std::count(one.text().begin(), one.text().end(), '\n');
    return {script.text(), 1 + play * int(linesOfOne)};
}

}  // namespace app
