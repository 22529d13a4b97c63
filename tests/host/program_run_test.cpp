// Runs of the program itself, as a user or a script starts it: a process of its own, with its
// own environment, its console and its exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> readLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ProgramRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("program_run." + std::to_string(::getpid()));
        fs::remove_all(folder);
        home = folder / "home";
        fs::create_directories(home);
        // A home of its own, no display, no desktop session: what ssh into a fresh machine gives.
        environment = {{"HOME", home.string()},
                       {"PATH", "/usr/bin:/bin"},
                       {"TMPDIR", (folder / "tmp").string()},
                       {"LANG", "C.UTF-8"}};
        // A sanitizer build's run-time options go with the program, which needs them as much as
        // this test does (the JVM's threads and signals want them).
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment[name] = value;
        }
        fs::create_directories(folder / "tmp");
    }
    void TearDown() override { fs::remove_all(folder); }

    // Starts the program with `arguments` in this test's environment, its standard streams
    // where `actions` puts them; -1 when it cannot start.
    pid_t start(const std::vector<std::string>& arguments,
                const posix_spawn_file_actions_t& actions) {
        std::vector<std::string> texts = {QM_PROGRAM};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables;
        for (const auto& [name, value] : environment)
            variables.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        return posix_spawn(&child, QM_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0
                   ? child
                   : -1;
    }

    Finished run(const std::vector<std::string>& arguments) {
        const fs::path out = folder / "stdout.txt";
        const fs::path err = folder / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        Finished finished;
        const pid_t child = start(arguments, actions);
        posix_spawn_file_actions_destroy(&actions);
        int wait = 0;
        if (child > 0 && ::waitpid(child, &wait, 0) == child && WIFEXITED(wait))
            finished.status = WEXITSTATUS(wait);
        finished.out = readFile(out);
        finished.err = readFile(err);
        return finished;
    }

    fs::path folder;
    fs::path home;
    std::map<std::string, std::string> environment;
};

// By default the Java side's ad network has nothing to show. The demo's log then differs from a
// run with the placeholder ads only where the banner's height shows: its reply, its squeeze and
// the pupils' positions read in the layer it squeezes. Every other event is the same, frame for
// frame.
TEST_F(ProgramRunTest, WithoutPlaceholderAdsOnlyTheBannersHeightChangesTheDemosLog) {
    auto demoLog = [&](const std::string& name, std::vector<std::string> extra) {
        const fs::path events = folder / (name + ".jsonl");
        // The same folders each time, as the log names them.
        fs::remove_all(folder / "run");
        std::vector<std::string> arguments = {"--headless", "--autoplay",
                                              "--seed",     "1",
                                              "--events",   events.string(),
                                              "--data-dir", (folder / "run" / "data").string(),
                                              "--gallery",  (folder / "run" / "photos").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(run(arguments).status, 0) << name;
        return readLines(events);
    };
    const std::vector<std::string> filled = demoLog("filled", {"--placeholder-ads"});
    const std::vector<std::string> empty = demoLog("empty", {});
    ASSERT_EQ(empty.size(), filled.size());
    auto showsTheBanner = [](const std::string& line) {
        for (const char* mark :
             {"returnFromBanner", R"("key":"adData")", R"("text":"ad size form java )",
              R"("text":"scale of scene )", R"("text":"eye position )"}) {
            if (line.find(mark) != std::string::npos)
                return true;
        }
        // The line after each pupil's position: its number, 0 to 4.
        static const std::regex pupilNumber(R"("ev":"log","text":"[0-4]"\}$)");
        return std::regex_search(line, pupilNumber);
    };
    int differing = 0;
    for (size_t i = 0; i < empty.size(); ++i) {
        if (empty[i] == filled[i])
            continue;
        ++differing;
        EXPECT_TRUE(showsTheBanner(empty[i]) && showsTheBanner(filled[i])) << empty[i] << "\n"
                                                                           << filled[i];
    }
    EXPECT_GT(differing, 0);
    for (const std::string& line : empty) {
        EXPECT_EQ(line.find(R"(bundleid\":\"50)"), std::string::npos) << line;
        EXPECT_EQ(line.find(R"("text":"scale of scene 0.)"), std::string::npos) << line;
    }
}

// The demo with no folders given, as ./scripts/play.sh starts it without a display: the home's
// settings and pictures stay untouched, the console shows its progress scene by scene and ends
// naming where everything went, and none of the game's diagnostic lines reach it.
TEST_F(ProgramRunTest, TheDemoKeepsToFoldersOfItsOwnAndSaysWhereTheyAre) {
    const fs::path pictures = home / "Pictures";
    fs::create_directories(pictures);
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n";
    const fs::path shots = folder / "shots";
    const Finished demo = run({"--autoplay", "--shots", shots.string()});
    ASSERT_EQ(demo.status, 0) << demo.err;

    EXPECT_FALSE(fs::exists(home / ".local")) << "the player's data folder";
    EXPECT_TRUE(fs::is_empty(pictures)) << "the player's pictures";
    std::vector<std::string> said;
    std::istringstream lines(demo.out);
    for (std::string line; std::getline(lines, line);)
        said.push_back(line);
    auto at = [&](const std::string& text, int after = -1) {
        for (size_t i = size_t(after + 1); i < said.size(); ++i) {
            if (said[i].find(text) != std::string::npos)
                return int(i);
        }
        return -1;
    };
    int previous = -1;
    for (const char* step :
         {"demo plays", "  main menu", "scene 1 of 10: classroom", "scene 6 of 10: make-up",
          "scene 10 of 10: party", "  photo screen", "  main menu again", "the demo is over"}) {
        const int line = at(step, previous);
        EXPECT_GT(line, previous) << step << "\n" << demo.out;
        previous = line;
    }
    EXPECT_NE(at("shots:         " + shots.string()), -1) << demo.out;
    EXPECT_NE(at("contact sheet: " + (shots / "contact-sheet.png").string()), -1) << demo.out;
    EXPECT_TRUE(fs::exists(shots / "contact-sheet.png"));
    const int photosLine = at("photos:");
    ASSERT_NE(photosLine, -1) << demo.out;
    const std::string photos = said[size_t(photosLine)];
    const size_t start = photos.find('/');
    const fs::path gallery = photos.substr(start, photos.find(" (") - start);
    EXPECT_NE(photos.find("(5 saved)"), std::string::npos) << photos;
    EXPECT_TRUE(fs::exists(gallery / "Quillmarr_0005.png")) << gallery;
    EXPECT_EQ(gallery.parent_path().parent_path(), folder / "tmp") << "under TMPDIR";
    EXPECT_TRUE(fs::exists(gallery.parent_path() / "data" / "settings.json"));
    EXPECT_LT(said.size(), 30u) << demo.out;
    for (const std::string& console : {demo.out, demo.err}) {
        EXPECT_EQ(console.find("eye position"), std::string::npos) << console;
        EXPECT_EQ(console.find("load next scene crash"), std::string::npos) << console;
    }
}

// --verbose brings the game's diagnostic lines back to standard error; the event log has them
// either way.
TEST_F(ProgramRunTest, VerboseWritesTheGamesLogLinesOnTheConsoleToo) {
    const fs::path events = folder / "events.jsonl";
    const fs::path script = folder / "run.script";
    std::ofstream(script) << "wait 7\nquit\n";
    for (bool verbose : {false, true}) {
        std::vector<std::string> arguments = {
            "--headless", "--script",     script.string(), "--data-dir", (folder / "data").string(),
            "--events",   events.string()};
        if (verbose)
            arguments.push_back("--verbose");
        const Finished run = this->run(arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readFile(events).find(R"("text":"load next scene crash")"), std::string::npos);
        EXPECT_EQ(run.err.find("load next scene crash") != std::string::npos, verbose) << run.err;
    }
}

// With no display and nothing to play, the game waits for ever with nothing to see: the console
// says so and how to stop it, and Ctrl-C ends it with 128 + SIGINT.
TEST_F(ProgramRunTest, WithoutADisplayOrArgumentsTheConsoleSaysWhatRunsAndHowToStopIt) {
    environment["XDG_DATA_HOME"] = (folder / "data").string();
    int errPipe[2];
    ASSERT_EQ(::pipe(errPipe), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);
    const pid_t child = start({}, actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(child, 0);
    ::close(errPipe[1]);
    std::string said;
    char buffer[512];
    while (said.find("Ctrl-C") == std::string::npos || said.back() != '\n') {
        const ssize_t got = ::read(errPipe[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        said.append(buffer, size_t(got));
    }
    ::kill(child, SIGINT);
    int wait = 0;
    ASSERT_EQ(::waitpid(child, &wait, 0), child);
    ::close(errPipe[0]);
    EXPECT_NE(said.find("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("until Ctrl-C stops it; --autoplay --shots DIR"), std::string::npos)
        << said;
    ASSERT_TRUE(WIFEXITED(wait));
    EXPECT_EQ(WEXITSTATUS(wait), 128 + SIGINT);
}

// A folder that cannot be made is refused at the start with the system's reason, named once.
TEST_F(ProgramRunTest, AnUnusableFolderIsRefusedWithTheReason) {
    std::ofstream(folder / "a-file") << "in the way";
    const std::string blocked = (folder / "a-file" / "inside").string();
    for (const char* option : {"--data-dir", "--gallery", "--shots"}) {
        const Finished refused = run({"--headless", "--autoplay", option, blocked});
        EXPECT_EQ(refused.status, 2) << option;
        EXPECT_EQ(refused.err,
                  "quillmarr: " + std::string(option) + " " + blocked + ": Not a directory\n")
            << option;
    }
}

}  // namespace
