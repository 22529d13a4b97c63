/*
 * Turns the program's arguments into a CommandLine. optionSpecs() is the single table of options:
 * each row pairs a name and help text with a function that checks a value and stores it in
 * Options. parseCommandLine walks the arguments from left to right, finds the row for each and
 * runs its function; rules between options are tested after the loop, so the order of the
 * arguments does not matter to them. The first problem ends parsing with an Error result. helpText
 * prints the same table, so a new row is both parsed and listed, while --help and --version are
 * handled outside it.
 */
#include "options.h"

#include "promo/PrivacyPolicy.h"
#include "promo/PromotionServer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string_view>

#include "eng/classic_numbers.h"

#ifndef QM_VERSION
#error "QM_VERSION comes from the project version in CMake"
#endif

namespace app {

namespace {

// Holds for each side on its own and is quoted in the --screen message.
constexpr int kLargestScreenSide = 16384;
// Where each option's text starts in --help, and the width it keeps to (help2man's and a
// terminal's).
constexpr size_t kHelpColumn = 32;
constexpr size_t kHelpWidth = 79;

// `text` broken at blanks so that no line passes kHelpWidth, the first starting at `column`
// and the others indented to kHelpColumn.
std::string wrapped(std::string_view text, size_t column) {
    std::string out;
    // The column reached so far. Starting at column 32, the first line has room for 47 characters
    // before it reaches 79.
    size_t width = column;
    bool lineStart = true;
    while (!text.empty()) {
        const size_t blank = text.find(' ');
        const std::string_view word = text.substr(0, blank);
        // The 1 is the blank before the word. At width 70 a word of 8 letters ends at 79 and
        // stays, one of 9 moves down. The lineStart test lets a word longer than a line stand on
        // its own line without an empty one before it.
        if (!lineStart && width + 1 + word.size() > kHelpWidth) {
            out += "\n" + std::string(kHelpColumn, ' ');
            width = kHelpColumn;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++width;
        }
        out += word;
        width += word.size();
        lineStart = false;
        // The last word has no blank after it: npos + 1 would wrap to 0, remove nothing and keep
        // the loop running forever.
        text.remove_prefix(blank == std::string_view::npos ? text.size() : blank + 1);
    }
    return out;
}
constexpr int kMostPlays = 1000;
// A DNS name has at most 253 characters; a bracketed IPv6 address with a port is shorter still.
constexpr size_t kLongestServerAddress = 253 + std::char_traits<char>::length(":65535");
// What browsers and servers all take.
constexpr size_t kLongestUrl = 2048;

// True only when the whole text is one number that fits Number: "12" passes, while "12px", " 12"
// and "+12" fail, as does "-1" for an unsigned type. On failure out may have changed ("12px"
// leaves 12 in it), so callers use it only after true.
template <class Number>
bool parseWhole(std::string_view text, Number& out) {
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The copy supplies the terminating null that a C string parser needs and a string_view lacks.
// Comparing end with the end of the copy refuses trailing text such as "3s". Infinity is refused
// here, so that an infinite close time can come only from the word 'never'.
bool parseSeconds(std::string_view text, double& out) {
    std::string copy(text);
    char* end = nullptr;
    out = eng::classicStrtod(copy.c_str(), &end);
    return !copy.empty() && end == copy.c_str() + copy.size() && std::isfinite(out) && out >= 0;
}

bool hasControlOrSpace(std::string_view text) {
    // Read as unsigned char, since bytes of UTF-8 text from 0x80 up would be negative where char
    // is signed and would then count as control characters.
    for (unsigned char c : text) {
        if (c <= ' ' || c == 0x7f)
            return true;
    }
    return false;
}

bool isHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-';
}

// HOST[:PORT], HOST a DNS name or IPv4 address, or a bracketed IPv6 address. Only these
// characters reach the URLs built from the setting, so it cannot smuggle a path or a user in.
bool isServerAddress(std::string_view text) {
    std::string_view host = text;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        size_t close = text.find(']');
        // Refuses a bracket that is never closed, and "[]", where the closing one is at index 1.
        if (close == std::string_view::npos || close == 1)
            return false;
        for (char c : text.substr(1, close - 1)) {
            bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            if (!hex && c != ':' && c != '.')
                return false;
        }
        // After the bracket comes either nothing or a colon and a port: "[::1]:80" leaves ":80"
        // here and "80" as the port.
        std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            port = rest.substr(1);
            if (port.empty())
                return false;
        }
        host = {};
    } else {
        // Splits at the first colon. An IPv6 address without brackets fails, because the text
        // after that colon still holds other colons or letters, or is empty, and is no valid port.
        size_t colon = text.find(':');
        if (colon != std::string_view::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
            // "host:" must be refused here, because the port check below takes an empty port to
            // mean that none was given.
            if (port.empty())
                return false;
        }
        if (host.empty() || host.front() == '-' || host.front() == '.')
            return false;
        for (char c : host) {
            if (!isHostNameCharacter(c))
                return false;
        }
    }
    if (!port.empty()) {
        int number = 0;
        // int has room for numbers above 65535, so 70000 parses and is then refused by the range;
        // a number too large for int already fails in parseWhole.
        if (!parseWhole(port, number) || number < 1 || number > 65535)
            return false;
    }
    return true;
}

bool isWebUrl(std::string_view text) {
    bool scheme = text.starts_with("http://") || text.starts_with("https://");
    size_t afterScheme = text.find("//") + 2;
    return scheme && text.size() > afterScheme && !hasControlOrSpace(text);
}

// One row of the option table. An empty valueName decides how parseCommandLine reads the option,
// not just how the help shows it. The message from apply is put after the option's name and before
// the value, so it starts with a verb, as in "--seed needs a whole number from 0 (got 'x')".
struct OptionSpec {
    std::string_view name;
    std::string_view valueName;  // "" for a flag
    std::string help;
    // Stores the value; returns "" or what is wrong with it.
    std::function<std::string(Options&, std::string_view)> apply;
};

// Shared by the options for paths. An empty value can arrive as "--script=" or as an empty
// argument; storing it would look the same as the option not being given. `what` completes the
// message, such as "needs a folder".
std::string needsNonEmpty(std::string& field, std::string_view value, std::string_view what) {
    if (value.empty())
        return std::string("needs ") + std::string(what);
    field = value;
    return "";
}

// The parser of an option without a value: it turns `flag` on.
std::function<std::string(Options&, std::string_view)> turnsOn(bool Options::*flag) {
    // The lambda keeps a pointer to the member, not to an object, so one row serves whichever
    // Options it is called with. A flag has no value to check and cannot fail.
    return [flag](Options& o, std::string_view) {
        o.*flag = true;
        return std::string();
    };
}

const std::vector<OptionSpec>& optionSpecs() {
    // Built once, on the first call, and kept until the program ends. parseCommandLine relies on
    // this when it remembers rows by address. The order of the rows is their order in --help.
    static const std::vector<OptionSpec> specs = {
        {"--headless", "", "no window: render off-screen (the default without a display)",
         turnsOn(&Options::headless)},
        {"--screen", "WxH", "device screen size in pixels (default 960x640)",
         [](Options& o, std::string_view v) {
             // "1280x720" splits into 1280 and 720. A second 'x' stays in the height's text and
             // makes it fail.
             size_t x = v.find('x');
             int w = 0;
             int h = 0;
             if (x == std::string_view::npos || !parseWhole(v.substr(0, x), w) ||
                 !parseWhole(v.substr(x + 1), h)) {
                 // The lambda declares no return type, so each of its returns must have the same
                 // one; that is why literals are wrapped in std::string here and in the rows
                 // below.
                 return std::string("needs WIDTHxHEIGHT in pixels, such as 1280x720");
             }
             if (w < 1 || h < 1 || w > kLargestScreenSide || h > kLargestScreenSide) {
                 return "needs sides from 1 to " + std::to_string(kLargestScreenSide) + " pixels";
             }
             // Stored only after both sides have passed.
             o.screenWidth = w;
             o.screenHeight = h;
             return std::string();
         }},
        {"--data-dir", "DIR",
         "the writable folder (default $XDG_DATA_HOME/quillmarr, else "
         "~/.local/share/quillmarr; with --autoplay a new scratch folder)",
         [](Options& o, std::string_view v) { return needsNonEmpty(o.dataDir, v, "a folder"); }},
        {"--assets", "DIR",
         "root of the asset tree, a folder holding misc/ and scenes/ (default: the "
         "installed one beside the program, else the build's)",
         [](Options& o, std::string_view v) { return needsNonEmpty(o.assetsDir, v, "a folder"); }},
        {"--script", "FILE", "run the script; time is simulated, exit 0 at its end, 2 on an error",
         [](Options& o, std::string_view v) { return needsNonEmpty(o.scriptPath, v, "a file"); }},
        {"--events", "FILE",
         "write the event log, one JSON object a line ('-': standard output; default none)",
         [](Options& o, std::string_view v) {
             return needsNonEmpty(o.eventsPath, v, "a file or -");
         }},
        {"--seed", "N", "seed every random source for a reproducible run (default: unseeded)",
         [](Options& o, std::string_view v) {
             uint64_t seed = 0;
             if (!parseWhole(v, seed))
                 return std::string("needs a whole number from 0");
             // Fills the optional, so a seed of 0 differs from no seed at all.
             o.seed = seed;
             return std::string();
         }},
        {"--promo-server", "HOST[:PORT]",
         "the promotion server setting (default " + std::string(promo::kDefaultServer) +
             ", which is never looked up)",
         [](Options& o, std::string_view v) {
             // Tested before the form of the address, so that an overlong value is answered with
             // its length. The limit is 253 plus the 6 characters of ":65535", 259 in all.
             if (v.size() > kLongestServerAddress) {
                 return "needs an address of at most " + std::to_string(kLongestServerAddress) +
                        " characters, got " + std::to_string(v.size());
             }
             if (!isServerAddress(v)) {
                 return std::string(
                     "needs HOST or HOST:PORT (a name, IPv4 or [IPv6] address, port 1-65535)");
             }
             o.promoServer = v;
             return std::string();
         }},
        {"--privacy-url", "URL",
         "the privacy-policy page setting (default " + std::string(promo::kDefaultPrivacyUrl) + ")",
         [](Options& o, std::string_view v) {
             // 2048 characters pass and 2049 do not; as above, length comes before form.
             if (v.size() > kLongestUrl) {
                 return "needs an address of at most " + std::to_string(kLongestUrl) +
                        " characters, got " + std::to_string(v.size());
             }
             if (!isWebUrl(v)) {
                 return std::string("needs an http:// or https:// address without spaces");
             }
             o.privacyUrl = v;
             return std::string();
         }},
        {"--no-java", "", "run without the Java side: every bridge send finds no Java class",
         turnsOn(&Options::noJava)},
        {"--placeholder-ads", "",
         "for tests and automation: the Java side's ad network fills, with a banner strip "
         "and an interstitial card; without it the network has nothing to show",
         turnsOn(&Options::placeholderAds)},
        {"--banner-height", "PX",
         "with --placeholder-ads: the banner height the Java side reports (default 50)",
         [](Options& o, std::string_view v) {
             int px = 0;
             if (!parseWhole(v, px) || px < 0)
                 return std::string("needs a whole number of pixels from 0");
             // Set for 0 as well, which the check against --placeholder-ads after the loop depends
             // on.
             o.bannerHeight = px;
             return std::string();
         }},
        {"--interstitial-close", "S",
         "seconds until the Java side reports a shown interstitial closed, or 'never' "
         "(default 3); with nothing to show, its empty slot closes as late",
         [](Options& o, std::string_view v) {
             double seconds = 0;
             // Compared first, because parseSeconds would refuse the word.
             if (v == "never") {
                 o.interstitialCloseSeconds = std::numeric_limits<double>::infinity();
             } else if (parseSeconds(v, seconds)) {
                 o.interstitialCloseSeconds = seconds;
             } else {
                 return std::string("needs seconds from 0 or 'never'");
             }
             return std::string();
         }},
        {"--gallery", "DIR",
         "where the Java side stores photos on \"savePhoto\" (default $XDG_PICTURES_DIR, else "
         "the pictures folder of ~/.config/user-dirs.dirs, else ~/Pictures; with --autoplay a "
         "new scratch folder)",
         [](Options& o, std::string_view v) { return needsNonEmpty(o.galleryDir, v, "a folder"); }},
        {"--draw-every-frame", "",
         "in a script run, draw every frame, not only when pixels are needed",
         turnsOn(&Options::drawEveryFrame)},
        {"--autoplay", "",
         "play the whole game by itself, from the launch through every scene and the photo "
         "screen back to the main menu, then end (the demo); headless as fast as it can, in a "
         "window at the game's pace",
         turnsOn(&Options::autoplay)},
        {"--plays", "N",
         "with --autoplay: play the game N times over (1 to 1000) in one process, each from "
         "the main menu on, then end (a soak)",
         [](Options& o, std::string_view v) {
             int plays = 0;
             if (!parseWhole(v, plays) || plays < 1 || plays > kMostPlays)
                 return "needs a whole number from 1 to " + std::to_string(kMostPlays);
             o.plays = plays;
             return std::string();
         }},
        {"--demo", "",
         "run the engine's demonstration scene instead of the game (checks a machine's window, "
         "input and drawing)",
         turnsOn(&Options::demo)},
        {"--shots", "DIR",
         "with --autoplay: write a screenshot at every step worth seeing, and "
         "contact-sheet.png of them all (default none)",
         [](Options& o, std::string_view v) { return needsNonEmpty(o.shotsDir, v, "a folder"); }},
        {"--verbose", "",
         "write the game's diagnostic lines on standard error too (they are always in the "
         "event log)",
         turnsOn(&Options::verbose)},
        {"--frame-times", "FILE",
         "write every frame's wall and CPU time on this machine to FILE, one line a frame",
         [](Options& o, std::string_view v) {
             return needsNonEmpty(o.frameTimesPath, v, "a file");
         }},
    };
    return specs;
}

// Matches the whole name, so a shortened option such as "--head" is unknown. The pointer stays
// valid because the table is static.
const OptionSpec* findSpec(std::string_view name) {
    for (const OptionSpec& spec : optionSpecs()) {
        if (spec.name == name)
            return &spec;
    }
    return nullptr;
}

// The result carries default options; whatever was parsed before the problem is dropped.
CommandLine failure(std::string message) {
    CommandLine result;
    result.action = CommandLine::Action::Error;
    result.error = std::move(message);
    return result;
}

}  // namespace

// Accepts both "--seed 7" and "--seed=7". The views made in the loop point into arguments, which
// outlives them, and the rows copy what they keep into Options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine result;
    // A second value would silently win over the first, and a script would think it set both.
    std::vector<const OptionSpec*> given;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Ends parsing at once, so what follows is not checked, but an earlier problem wins:
        // "--help --bogus" shows the help, "--bogus --help" is an error.
        if (argument == "--help" || argument == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (argument == "--version") {
            result.action = CommandLine::Action::Version;
            return result;
        }
        if (!argument.starts_with("--")) {
            return failure("unexpected argument '" + std::string(argument) + "'");
        }
        std::string_view name = argument;
        // The optional tells "--seed=", an empty value, from "--seed", where the value is the next
        // argument.
        std::optional<std::string_view> inlineValue;
        // Only the first '=' splits, so a value may hold more of them, as a URL with "?a=b" does.
        if (size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const OptionSpec* spec = findSpec(name);
        if (spec == nullptr)
            return failure("unknown option '" + std::string(name) + "'");
        // Compares rows, not text, so "--seed=1" followed by "--seed 2" is caught as well.
        if (std::find(given.begin(), given.end(), spec) != given.end())
            return failure(std::string(name) + " is given twice");
        given.push_back(spec);
        std::string_view value;
        if (spec->valueName.empty()) {
            // Also refuses "--headless=", since the optional is set although its text is empty.
            if (inlineValue)
                return failure(std::string(name) + " takes no value");
        } else if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < arguments.size()) {
            // Steps past the value so the loop does not read it as an option. It is taken as it
            // stands, even with leading dashes: "--script --seed" names a file "--seed".
            value = arguments[++i];
        } else {
            return failure(std::string(name) + " needs a value " + std::string(spec->valueName));
        }
        std::string problem = spec->apply(result.options, value);
        if (!problem.empty()) {
            // A value of any length is named, but not echoed whole.
            constexpr size_t kShown = 80;
            const std::string shown = value.size() <= kShown
                                          ? std::string(value)
                                          : std::string(value.substr(0, kShown)) + "...";
            return failure(std::string(name) + " " + problem + " (got '" + shown + "')");
        }
    }
    // The demo plays its own steps; a script run alongside would fight it for every frame.
    if (result.options.autoplay && !result.options.scriptPath.empty()) {
        return failure("--autoplay and --script cannot be used together");
    }
    // Tests whether a height was given, not its size, so --banner-height 0 is refused too without
    // --placeholder-ads.
    if (result.options.bannerHeight && !result.options.placeholderAds) {
        return failure("--banner-height works only with --placeholder-ads");
    }
    if (!result.options.shotsDir.empty() && !result.options.autoplay) {
        return failure("--shots works only with --autoplay");
    }
    // Looks in the list of given options because plays is 1 by default, so its value cannot show
    // whether "--plays 1" was typed. --demo is refused as well, as it runs in place of the game.
    if (std::find(given.begin(), given.end(), findSpec("--plays")) != given.end() &&
        (!result.options.autoplay || result.options.demo)) {
        return failure("--plays works only with --autoplay of the game");
    }
    return result;
}

// Starts at 1 because argv[0] is the program's own name.
CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parseCommandLine(arguments);
}

std::string helpText() {
    std::string text =
        "Usage: quillmarr [OPTION]...\n"
        "Plays Quillmarr in a window, or headless when there is no display.\n\n"
        "Options:\n";
    for (const OptionSpec& spec : optionSpecs()) {
        std::string left = "  ";
        left += spec.name;
        if (!spec.valueName.empty()) {
            left += ' ';
            left += spec.valueName;
        }
        // Pads the label to the help column. With < a label of 31 characters still gets one blank;
        // one of 32 or more gets two blanks and its text starts further right, which wrapped
        // learns from left.size().
        if (left.size() < kHelpColumn)
            left.resize(kHelpColumn, ' ');
        else
            left += "  ";
        text += left + wrapped(spec.help, left.size()) + "\n";
    }
    // These two lines are not in the table and are padded by hand to column 32, so they must
    // change together with kHelpColumn.
    text += "  --help                        this text\n";
    text += "  --version                     the program's version\n";
    text +=
        "\nThe script language and the event log are described in the README\n"
        "(\"Automation\").\n";
    return text;
}

std::string versionText() {
    return std::string("quillmarr ") + QM_VERSION + "\n";
}

// A relative or empty XDG_DATA_HOME is ignored, as the XDG base directory rules ask. Without a
// usable HOME the result is "./.local/share/quillmarr", relative to the working directory. The
// folder is only named here, not created.
std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/quillmarr";
    const char* home = std::getenv("HOME");
    std::string base = (home != nullptr && home[0] != '\0') ? home : ".";
    return base + "/.local/share/quillmarr";
}

}  // namespace app
