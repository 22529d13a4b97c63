#include "eng/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "eng/event_sink.h"
#include "engine/temp_folder.h"

namespace {

using testing_support::TempFolder;

class OpenURLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::clearOpenedURLs();
        const char* path = std::getenv("PATH");
        // getenv returns null for an unset variable, and a std::string cannot be built from null.
        savedPath = path != nullptr ? path : "";
    }
    void TearDown() override {
        eng::setURLOpenerEnabled(false);
        eng::clearOpenedURLs();
        ::setenv("PATH", savedPath.c_str(), 1);
    }
    // A stand-in opener first on PATH that writes its argument count and arguments to a file.
    std::string installFakeOpener() {
        std::string script =
            bin.write("xdg-open",
                      "#!/bin/sh\n"
                      "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> " +
                          (bin / "calls") + "\n");
        ::chmod(script.c_str(), 0755);
        ::setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
        // The file appears only once the script runs, so its absence means no opener was started.
        return bin / "calls";
    }

    TempFolder bin;
    std::string savedPath;
};

TEST_F(OpenURLTest, LinksAreRecordedAndReportedButNotOpenedByDefault) {
    std::string calls = installFakeOpener();
    eng::EventRecorder events;
    EXPECT_FALSE(eng::openURL("market://search?q=pub:Fennistock"));
    EXPECT_FALSE(eng::openURL("https://example.invalid/privacy"));
    eng::waitForURLOpeners();
    EXPECT_EQ(eng::openedURLs(), (std::vector<std::string>{"market://search?q=pub:Fennistock",
                                                           "https://example.invalid/privacy"}));
    ASSERT_EQ(events.named("url").size(), 2u);
    EXPECT_EQ(events.named("url")[1].text("url"), "https://example.invalid/privacy");
    EXPECT_FALSE(bin.exists("calls"));
}

TEST_F(OpenURLTest, OpenerGetsTheLinkAsOneArgumentUntouchedByAnyShell) {
    installFakeOpener();
    eng::setURLOpenerEnabled(true);
    // Through a shell, the semicolon would end the command and touch would create pwned; passed
    // straight on, the text stays one argument.
    const std::string hostile = "market://details?id=a b;touch " + (bin / "pwned") + ";$(id)'\"`x`";
    EXPECT_TRUE(eng::openURL(hostile));
    eng::waitForURLOpeners();
    EXPECT_EQ(bin.read("calls"), "1\n" + hostile + "\n");
    EXPECT_FALSE(bin.exists("pwned"));
}

// An opener that has exited is collected when asked, not left a zombie until the next link.
TEST_F(OpenURLTest, AnOpenerThatHasExitedIsReaped) {
    installFakeOpener();
    eng::setURLOpenerEnabled(true);
    ASSERT_TRUE(eng::openURL("https://example.invalid/privacy"));
    siginfo_t info{};
    // Blocks until the opener has exited, leaving it unreaped.
    ASSERT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT), 0);
    eng::reapFinishedURLOpeners();
    errno = 0;
    info = {};
    EXPECT_EQ(::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT), -1);
    EXPECT_EQ(errno, ECHILD) << "a child is left";
}

TEST_F(OpenURLTest, LinksOfOtherKindsAreRecordedButNeverReachTheOpener) {
    installFakeOpener();
    eng::setURLOpenerEnabled(true);
    for (const char* url :
         {"file:///etc/passwd", "--help", "https://a.invalid/\nline", "http://", ""}) {
        EXPECT_FALSE(eng::openURL(url)) << url;
    }
    eng::waitForURLOpeners();
    // Refused links still count: five calls that returned false leave five records.
    EXPECT_EQ(eng::openedURLs().size(), 5u);
    EXPECT_FALSE(bin.exists("calls"));
}

TEST(SeedRandomTest, OneSeedReproducesEverySource) {
    auto draw = [] {
        std::vector<long> values;
        for (int i = 0; i < 4; ++i)
            values.push_back(::lrand48());
        for (int i = 0; i < 4; ++i)
            values.push_back(static_cast<long>(eng::randomEngine()()));
        values.push_back(std::rand());
        return values;
    };
    eng::seedRandom(42);
    std::vector<long> first = draw();
    eng::seedRandom(42);
    EXPECT_EQ(draw(), first);
    eng::seedRandom(43);
    EXPECT_NE(draw(), first);
    // The 48-bit generator runs as it does after srand48 with the same seed.
    ::srand48(42);
    long expected = ::lrand48();
    eng::seedRandom(42);
    EXPECT_EQ(::lrand48(), expected);
}

#ifdef __linux__
// Whether the page at `address` is mapped into the process (in its resident set).
bool isResident(const void* address) {
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY);
    uint64_t entry = 0;
    const off_t at = off_t(reinterpret_cast<uintptr_t>(address) / ::sysconf(_SC_PAGESIZE) * 8);
    const bool read = ::pread(pagemap, &entry, sizeof entry, at) == ssize_t(sizeof entry);
    ::close(pagemap);
    return read && (entry >> 63) != 0;
}

// Relocated constants: a table of pointers that the loader fills in and then makes read-only.
const char* const kRelocatedNames[] = {"first", "second"};

// A library's code leaves the resident set and runs again from the file; what the loader wrote
// (the relocated table) is kept as written.
TEST(ReleaseCleanFilePagesTest, DropsCodePagesAndKeepsRelocatedData) {
    const auto compare = &::strverscmp;
    ASSERT_LT(compare("file9", "file10"), 0);
    const void* code = reinterpret_cast<const void*>(compare);
    ASSERT_TRUE(isResident(code));
    ASSERT_TRUE(isResident(&kRelocatedNames[1]));

    eng::releaseCleanFilePages();

    EXPECT_FALSE(isResident(code));
    EXPECT_TRUE(isResident(&kRelocatedNames[1]));
    EXPECT_STREQ(kRelocatedNames[1], "second");
    EXPECT_LT(compare("file9", "file10"), 0);
}
#endif

}  // namespace
