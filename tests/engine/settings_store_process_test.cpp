// The settings store in a process of its own (tests/engine/settings_child): killed in the middle
// of its writes, and denied the right to read its file.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "eng/file_utils.h"
#include "eng/settings_store.h"
#include "engine/temp_folder.h"

extern char** environ;

namespace {

using testing_support::TempFolder;

// The child program with its standard output (and, when asked, its standard error) on pipes.
class Child {
  public:
    Child(const char* mode, const std::string& folder) {
        int out[2];
        int err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        char* argv[] = {const_cast<char*>(QM_SETTINGS_CHILD), const_cast<char*>(mode),
                        const_cast<char*>(folder.c_str()), nullptr};
        if (::posix_spawn(&pid_, QM_SETTINGS_CHILD, &actions, nullptr, argv, environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    bool started() const { return pid_ > 0; }
    // The next line of standard output, without its newline; "" at the end.
    std::string line() {
        std::string text;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n')
            text += c;
        return text;
    }
    // Everything on standard error, once the child has ended.
    std::string errors() {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(err_, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(got));
        return text;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

int storedCounter(const TempFolder& folder) {
    eng::FileUtils::instance().setWritablePath(folder.path());
    eng::SettingsStore::instance().reloadFromDisk();
    const int counter = eng::SettingsStore::instance().getInt("counter", -1);
    eng::FileUtils::reset();
    return counter;
}

// Killed at random instants of its writes, 80 times over, the store comes back with the last
// write that reached the disk or the one after it (finished, but not yet reported), and its main
// file is never missing; the store once fell back to its backup, an older value, from between its
// two renames.
TEST(SettingsStoreProcessTest, KilledAtAnyInstantItHoldsTheLastWriteOrTheOneBefore) {
    TempFolder folder;
    std::mt19937 random(18);
    int counter = 0;
    for (int kill = 0; kill < 80; ++kill) {
        Child child("count", folder.path());
        ASSERT_TRUE(child.started());
        const int writes = std::uniform_int_distribution<int>(1, 4)(random);
        int reported = 0;
        for (int i = 0; i < writes; ++i)
            reported = std::stoi(child.line());
        // A spin of random length lands the kill anywhere in the write that follows.
        volatile int spin = std::uniform_int_distribution<int>(0, 200000)(random);
        while (spin > 0)
            spin = spin - 1;
        child.kill();
        for (std::string more = child.line(); !more.empty(); more = child.line())
            reported = std::stoi(more);
        ASSERT_GT(reported, counter) << "kill " << kill;
        ASSERT_TRUE(folder.exists("settings.json")) << "kill " << kill;
        counter = storedCounter(folder);
        ASSERT_TRUE(counter == reported || counter == reported + 1)
            << "kill " << kill << ": " << counter << " stored, " << reported << " reported";
    }
}

// Two processes writing one store at once (a program that opens it beside a running game): each
// writes under temporary names of its own, so neither renames or truncates the other's file.
TEST(SettingsStoreProcessTest, TwoProcessesWritingOneFolderNeverShareATemporaryFile) {
    TempFolder folder;
    Child first("count", folder.path());
    Child second("count", folder.path());
    ASSERT_TRUE(first.started() && second.started());
    for (int i = 0; i < 300; ++i) {
        ASSERT_FALSE(first.line().empty());
        ASSERT_FALSE(second.line().empty());
    }
    first.kill();
    second.kill();
    for (Child* child : {&first, &second}) {
        const std::string errors = child->errors();
        EXPECT_EQ(errors.find("cannot"), std::string::npos) << errors;
    }
    EXPECT_GT(storedCounter(folder), 0);
}

// A settings file the game may not read is said to be so, not taken for a corrupt one.
TEST(SettingsStoreProcessTest, AFileWithoutReadPermissionIsReportedAsSuch) {
    TempFolder folder;
    folder.write("settings.json", "{\"counter\": 5}");
    // Root reads anything, so the child gives up its rights first; it must still find the folder.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((folder / "settings.json").c_str(), 0), 0);
    Child child("read", folder.path());
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.line(), "-1");
    EXPECT_EQ(child.wait(), 0);
    const std::string errors = child.errors();
    EXPECT_NE(errors.find("settings: " + (folder / "settings.json") +
                          " cannot be read: permission denied"),
              std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("corrupt"), std::string::npos) << errors;
}

}  // namespace
