// Runs of the program itself, as a user or a script starts it: a process of its own, with its
// own environment, its console and its exit status.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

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
        fs::create_directories(folder / "tmp");
    }
    void TearDown() override { fs::remove_all(folder); }

    Finished run(const std::vector<std::string>& arguments) {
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

        const fs::path out = folder / "stdout.txt";
        const fs::path err = folder / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t child = 0;
        Finished finished;
        if (posix_spawn(&child, QM_PROGRAM, &actions, nullptr, argv.data(), envp.data()) == 0) {
            int wait = 0;
            if (::waitpid(child, &wait, 0) == child && WIFEXITED(wait))
                finished.status = WEXITSTATUS(wait);
        }
        posix_spawn_file_actions_destroy(&actions);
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
        std::vector<std::string> arguments = {
            "--headless", "--autoplay", "--seed", "1", "--events", events.string(),
            "--data-dir", (folder / "run" / "data").string(), "--gallery",
            (folder / "run" / "photos").string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(run(arguments).status, 0) << name;
        return readLines(events);
    };
    const std::vector<std::string> filled = demoLog("filled", {"--placeholder-ads"});
    const std::vector<std::string> empty = demoLog("empty", {});
    ASSERT_EQ(empty.size(), filled.size());
    auto showsTheBanner = [](const std::string& line) {
        for (const char* mark : {"returnFromBanner", R"("key":"adData")",
                                 R"("text":"ad size form java )", R"("text":"scale of scene )",
                                 R"("text":"eye position )"}) {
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
        EXPECT_TRUE(showsTheBanner(empty[i]) && showsTheBanner(filled[i]))
            << empty[i] << "\n" << filled[i];
    }
    EXPECT_GT(differing, 0);
    for (const std::string& line : empty) {
        EXPECT_EQ(line.find(R"(bundleid\":\"50)"), std::string::npos) << line;
        EXPECT_EQ(line.find(R"("text":"scale of scene 0.)"), std::string::npos) << line;
    }
}

}  // namespace
