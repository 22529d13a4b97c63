// A relative or missing HOME makes the default data folder relative ("./.local/share/..."):
// the pictures the game writes there (the photo screen's capture, downloaded promotions) are
// still found, so the photo screen and the saved photo show the party, not black.

#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "autoplay.h"
#include "eng/ref.h"
#include "eng/texture.h"
#include "host.h"

namespace {

namespace fs = std::filesystem;

// How many of a coarse grid of the photo's pixels are not near black.
int litSamples(const fs::path& photo) {
    eng::Texture* picture = eng::Texture::createFromPngFile(photo.string());
    if (picture == nullptr)
        return 0;
    int lit = 0;
    for (int y = 0; y < 640; y += 32) {
        for (int x = 0; x < 960; x += 32) {
            const eng::Color4B pixel = picture->pixelAt(x, y);
            lit += pixel.r + pixel.g + pixel.b > 60 ? 1 : 0;
        }
    }
    eng::AutoreleasePool::drain();
    return lit;
}

class RelativeHomeTest : public ::testing::TestWithParam<std::optional<std::string>> {};

TEST_P(RelativeHomeTest, TheDefaultDataFolderUnderItKeepsThePhotoScreensPicture) {
    const fs::path folder =
        fs::temp_directory_path() / ("quillmarr-relative-home." + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string script = (folder / "game.script").string();
    std::ofstream(script) << app::autoplayScript("");

    const char* home = std::getenv("HOME");
    const std::optional<std::string> savedHome =
        home ? std::optional<std::string>(home) : std::nullopt;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> savedXdg =
        xdg ? std::optional<std::string>(xdg) : std::nullopt;
    if (GetParam())
        setenv("HOME", GetParam()->c_str(), 1);
    else
        unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    const fs::path started = fs::current_path();
    fs::current_path(folder);

    app::Options options;
    options.headless = true;
    options.noJava = false;
    options.scriptPath = script;
    options.galleryDir = (folder / "photos").string();
    options.eventsPath = (folder / "events.jsonl").string();
    const int status = app::Host(options).run();

    fs::current_path(started);
    if (savedHome)
        setenv("HOME", savedHome->c_str(), 1);
    if (savedXdg)
        setenv("XDG_DATA_HOME", savedXdg->c_str(), 1);
    ASSERT_EQ(status, 0);

    const fs::path data = folder / (GetParam() ? *GetParam() : ".") / ".local/share/quillmarr";
    EXPECT_TRUE(fs::exists(data / "settings.json")) << "the data folder is where HOME says";
    std::ifstream events(options.eventsPath);
    for (std::string line; std::getline(events, line);)
        EXPECT_EQ(line.find("\"ev\":\"missing\""), std::string::npos) << line;
    // The last photo is the party's, saved from the photo screen.
    fs::path last;
    for (const fs::directory_entry& photo : fs::directory_iterator(folder / "photos"))
        last = std::max(last, photo.path());
    ASSERT_FALSE(last.empty());
    EXPECT_GT(litSamples(last), 100) << last << " is black";
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Homes, RelativeHomeTest,
                         ::testing::Values(std::optional<std::string>("home"),
                                           std::optional<std::string>()),
                         [](const auto& info) { return info.param ? "Relative" : "Missing"; });

}  // namespace
