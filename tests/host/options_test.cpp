/*
 * Checks how command-line arguments become app::Options, and how a bad command line becomes an
 * error message. parseCommandLine returns an action together with the options and an error text,
 * so a test first checks the action and only then trusts the options. The help and version texts
 * and the default data folder are tested here as well. Nothing is started: the paths and addresses
 * given are only parsed and compared as text, and only the data folder test changes the
 * environment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "options.h"

namespace {

using app::CommandLine;
using app::parseCommandLine;

// The values differ from the defaults checked in the next test, so an option that was parsed but
// not stored shows up. Both spellings are covered, the value as the next argument and the value
// after an equals sign, as in --assets=/a.
TEST(Options, EveryOptionIsStored) {
    CommandLine c = parseCommandLine(std::vector<std::string>{"--headless",
                                                              "--screen",
                                                              "1280x720",
                                                              "--data-dir",
                                                              "/tmp/d",
                                                              "--assets=/a",
                                                              "--script",
                                                              "s.txt",
                                                              "--events",
                                                              "-",
                                                              "--seed",
                                                              "42",
                                                              "--promo-server",
                                                              "localhost:8080",
                                                              "--privacy-url",
                                                              "https://example.org/privacy",
                                                              "--no-java",
                                                              "--placeholder-ads",
                                                              "--banner-height",
                                                              "50",
                                                              "--interstitial-close",
                                                              "2.5",
                                                              "--gallery",
                                                              "/g",
                                                              "--draw-every-frame",
                                                              "--frame-times",
                                                              "/f.tsv"});
    // A failed assertion prints the parser's own message, which names the option that was refused.
    ASSERT_EQ(c.action, CommandLine::Action::Run) << c.error;
    const app::Options& o = c.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.screenWidth, 1280);
    EXPECT_EQ(o.screenHeight, 720);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.scriptPath, "s.txt");
    // A lone dash is accepted as a value and is not mistaken for the start of another option.
    EXPECT_EQ(o.eventsPath, "-");
    // The seed is optional, and comparing it with a number is false when it is empty, so this
    // checks both that it was set and to what.
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.promoServer, "localhost:8080");
    EXPECT_EQ(o.privacyUrl, "https://example.org/privacy");
    EXPECT_TRUE(o.noJava);
    EXPECT_TRUE(o.placeholderAds);
    // --banner-height is accepted only together with --placeholder-ads, which is why the command
    // line above carries both.
    EXPECT_EQ(o.bannerHeight, 50);
    EXPECT_EQ(o.interstitialCloseSeconds, 2.5);
    EXPECT_EQ(o.galleryDir, "/g");
    EXPECT_TRUE(o.drawEveryFrame);
    EXPECT_EQ(o.frameTimesPath, "/f.tsv");
    // The demo runs without a script, so its options are stored on a command line of their own.
    CommandLine demo =
        parseCommandLine(std::vector<std::string>{"--autoplay", "--shots", "/s", "--demo"});
    ASSERT_EQ(demo.action, CommandLine::Action::Run) << demo.error;
    EXPECT_TRUE(demo.options.autoplay);
    EXPECT_EQ(demo.options.shotsDir, "/s");
    EXPECT_TRUE(demo.options.demo);
    // --plays needs --autoplay beside it; alone it is refused, as the table of bad command lines
    // shows.
    CommandLine soak = parseCommandLine(std::vector<std::string>{"--autoplay", "--plays=24"});
    ASSERT_EQ(soak.action, CommandLine::Action::Run) << soak.error;
    EXPECT_EQ(soak.options.plays, 24);
}

TEST(Options, DefaultsWithoutArguments) {
    CommandLine c = parseCommandLine(std::vector<std::string>{});
    ASSERT_EQ(c.action, CommandLine::Action::Run);
    EXPECT_FALSE(c.options.headless);
    EXPECT_EQ(c.options.screenWidth, 960);
    EXPECT_EQ(c.options.screenHeight, 640);
    // An absent seed stays distinct from a seed of 0, so code using the options can tell whether
    // one was asked for. The same holds for the interstitial's closing time.
    EXPECT_FALSE(c.options.seed.has_value());
    EXPECT_FALSE(c.options.interstitialCloseSeconds.has_value());
}

TEST(Options, NeverClosingInterstitial) {
    CommandLine c = parseCommandLine(std::vector<std::string>{"--interstitial-close", "never"});
    ASSERT_EQ(c.action, CommandLine::Action::Run);
    // The word never is stored as infinity: a set value that no elapsed time reaches, unlike the
    // empty optional that means the option was not given.
    EXPECT_TRUE(std::isinf(*c.options.interstitialCloseSeconds));
}

// No line of the help is wider than a terminal's 80 columns.
TEST(Options, HelpFitsATerminal) {
    // getline removes the line break, so 79 is the text alone. The size counts bytes, so a
    // character outside ASCII would count more than once.
    std::istringstream lines(app::helpText());
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 79u) << line;
}

TEST(Options, HelpAndVersion) {
    // The request for help wins over other options, even when valid ones come before it.
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--screen", "2x2", "--help"}).action,
              CommandLine::Action::Help);
    EXPECT_EQ(parseCommandLine(std::vector<std::string>{"--version"}).action,
              CommandLine::Action::Version);
    // Only the name and the leading 0 are fixed, so later 0.x versions pass without a change here.
    EXPECT_NE(app::versionText().find("quillmarr 0."), std::string::npos);
    // This list is kept by hand: a new option is checked for in the help only once it is added
    // here.
    for (const char* option : {"--headless",
                               "--screen",
                               "--data-dir",
                               "--assets",
                               "--script",
                               "--events",
                               "--seed",
                               "--promo-server",
                               "--privacy-url",
                               "--no-java",
                               "--placeholder-ads",
                               "--banner-height",
                               "--interstitial-close",
                               "--gallery",
                               "--draw-every-frame",
                               "--autoplay",
                               "--plays",
                               "--shots",
                               "--frame-times",
                               "--version"}) {
        EXPECT_NE(app::helpText().find(option), std::string::npos) << option;
    }
}

// The help says what the demo plays, that it ends, and at what pace, as the README does. Its
// lines are broken to fit a terminal, so the phrases are looked for across the breaks.
TEST(Options, HelpTellsWhatTheDemoPlays) {
    // Every run of spaces and line breaks is folded into a single space, so a phrase broken as
    // "back to" and an indented "the main menu" on the next line is found as one. The phrases
    // below must therefore be written with single spaces.
    std::string help;
    for (char c : app::helpText()) {
        if (c == '\n' || c == ' ') {
            if (help.empty() || help.back() != ' ')
                help += ' ';
        } else {
            help += c;
        }
    }
    for (const char* said : {"from the launch through every scene and the photo screen back to "
                             "the main menu, then end (the demo)",
                             "headless as fast as it can, in a window at the game's pace",
                             "a folder holding misc/ and scenes/"}) {
        EXPECT_NE(help.find(said), std::string::npos) << said;
    }
}

// Each bad command line is refused with a message that names what was wrong.
TEST(Options, BadCommandLinesNameTheProblem) {
    // The second field is a piece of the expected message, not the whole of it, so the wording
    // around it may change freely.
    struct Case {
        std::vector<std::string> arguments;
        std::string mentioned;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--screen"}, "--screen"},
        {{"--screen", "1280"}, "--screen"},
        {{"--screen", "0x720"}, "--screen"},
        {{"--screen", "1280x720x3"}, "--screen"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--banner-height", "-5"}, "--banner-height"},
        {{"--banner-height", "50"}, "--banner-height works only with --placeholder-ads"},
        {{"--interstitial-close", "soon"}, "--interstitial-close"},
        {{"--interstitial-close", "-1"}, "--interstitial-close"},
        {{"--promo-server", "host/path"}, "--promo-server"},
        {{"--promo-server", "user@host"}, "--promo-server"},
        {{"--promo-server", "host:99999"}, "--promo-server"},
        {{"--promo-server", "host:"}, "--promo-server"},
        {{"--privacy-url", "file:///etc/passwd"}, "--privacy-url"},
        {{"--privacy-url", "https://a b"}, "--privacy-url"},
        {{"--headless=yes"}, "--headless"},
        {{"--script="}, "--script"},
        {{"--shots", "/s"}, "--shots"},
        {{"--frame-times="}, "--frame-times"},
        {{"--autoplay", "--plays", "0"}, "--plays needs a whole number from 1 to 1000"},
        {{"--promo-server", std::string(100000, 'a')},
         "--promo-server needs an address of at most 259 characters, got 100000"},
        {{"--privacy-url", "https://" + std::string(100000, 'a')},
         "--privacy-url needs an address of at most 2048 characters, got 100008"},
        {{"--autoplay", "--plays", "1001"}, "--plays"},
        {{"--plays", "2"}, "--plays works only with --autoplay"},
        {{"--autoplay", "--demo", "--plays", "2"}, "--plays works only with --autoplay"},
        {{"--autoplay", "--script", "s.txt"}, "--autoplay and --script"},
        {{"--script", "a.txt", "--script=b.txt"}, "--script is given twice"},
        {{"--headless", "--screen", "2x2", "--headless"}, "--headless is given twice"},
        {{"--seed", "1", "--seed", "1"}, "--seed is given twice"},
    };
    for (const Case& c : cases) {
        CommandLine result = parseCommandLine(c.arguments);
        EXPECT_EQ(result.action, CommandLine::Action::Error) << c.arguments[0];
        EXPECT_NE(result.error.find(c.mentioned), std::string::npos) << result.error;
        // This matters for the two rows with 100000 characters: their messages give the length and
        // must not contain the value.
        EXPECT_LT(result.error.size(), 300u) << "a long value is named, not echoed whole";
    }
}

TEST(Options, ServerAddressForms) {
    // The longest name DNS allows, four labels of up to 63 characters, with a port.
    std::string longest(63, 'a');
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 makes 253 characters. The port ":65535" adds 6, which gives
    // exactly the 259 that the error message names as the limit, so this address is the longest
    // one accepted.
    longest.append(".").append(63, 'b').append(".").append(63, 'c').append(".").append(61, 'd');
    longest.append(":65535");
    // An IPv6 address has colons of its own, so it stands in brackets; only what follows the
    // closing bracket can be a port.
    for (const std::string& good : {std::string("promo.example.com"), std::string("10.0.0.2:80"),
                                    std::string("[::1]:8080"), std::string("[fe80::1]"), longest}) {
        CommandLine c = parseCommandLine(std::vector<std::string>{"--promo-server", good});
        EXPECT_EQ(c.action, CommandLine::Action::Run) << good << ": " << c.error;
    }
}

// Both the absolute and the relative setting are tried in the real environment of the process, so
// the old XDG_DATA_HOME is put back at the end. The checks are EXPECT and not ASSERT, so a
// mismatch does not return before that.
TEST(Options, DataDirFollowsXdg) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The text is copied at once, since the setenv below may invalidate the pointer that getenv
    // returned.
    std::string restore = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(app::defaultDataDir(), "/xdg/data/quillmarr");
    // A relative XDG_DATA_HOME is not a valid setting and is ignored.
    setenv("XDG_DATA_HOME", "relative", 1);
    // Gives HOME a value when it has none, because the expected path below is built from it.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/home/x", 1);
    EXPECT_EQ(app::defaultDataDir(), std::string(std::getenv("HOME")) + "/.local/share/quillmarr");
    // By now saved only tells whether the variable existed; its text comes from the copy. A
    // variable that was absent is removed again and not left empty.
    if (saved)
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace
