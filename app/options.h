#pragma once
// The quillmarr command line. Every option of the automation interface is parsed here, also
// those whose features come later, so a script written against the interface never fails on an
// option the host does not use yet.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;  // asked for; the host also goes headless when there is no display
    int screenWidth = 960;
    int screenHeight = 640;
    std::string dataDir;    // the writable folder; defaultDataDir() when not given
    std::string assetsDir;  // "" : the build's asset tree, else the installed one
    std::string scriptPath;
    std::string eventsPath;  // "-" : standard output
    std::optional<uint64_t> seed;
    std::string promoServer;  // HOST or HOST:PORT; "" keeps the build's setting
    std::string privacyUrl;   // "" keeps the build's setting
    bool noJava = false;
    bool placeholderAds = false;  // the Java side's ad network fills (tests, automation)
    std::optional<int> bannerHeight;
    // Unset: the desktop Java side's own default; infinity: a shown interstitial never closes.
    std::optional<double> interstitialCloseSeconds;
    std::string galleryDir;
    bool drawEveryFrame = false;
    bool autoplay = false;
    int plays = 1;      // --plays: how many times the demo plays the game over in one process
    bool demo = false;  // the engine's demonstration scene instead of the game
    std::string shotsDir;
    std::string frameTimesPath;  // --frame-times: "" for none
    bool verbose = false;        // the engine log on standard error as well
};

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    Options options;
    std::string error;  // for Action::Error: what was wrong, naming the option
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);
CommandLine parseCommandLine(int argc, char** argv);

std::string helpText();
std::string versionText();

// $XDG_DATA_HOME/quillmarr, else ~/.local/share/quillmarr.
std::string defaultDataDir();

}  // namespace app
