// The asset generator's diagnostics: a wrong source stops the build with "file:line: what",
// and nothing is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives a test a source tree of its own to fill with write(), and runs the real generator on it as
// a separate process through generate().
class AssetGeneratorTest : public ::testing::Test {
  protected:
    // The process id keeps parallel runs apart; clearing first removes what an earlier process
    // with the same id may have left.
    void SetUp() override {
        root = fs::temp_directory_path() / ("qm_assetgen_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src/layouts");
    }
    void TearDown() override { fs::remove_all(root); }

    // `relative` is below src. The parent folders are made here, so a test may delete src and
    // write again.
    void write(const std::string& relative, const std::string& text) {
        fs::path path = root / "src" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    // Runs the generator; its exit status, with what it printed on standard error in `errors`.
    int generate() {
        // std::system hands back a status but no output, so standard error goes through a file
        // that is read afterwards.
        const std::string command = std::string(QM_ASSETGEN) + " --src " + (root / "src").string() +
                                    " --out " + (root / "out").string() + " --font " +
                                    QM_LABEL_FONT + " 2> " + (root / "errors.txt").string();
        int status = std::system(command.c_str());
        std::ifstream in(root / "errors.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        // A generator ended by a signal gives -1, which matches neither the 0 nor the 1 that the
        // tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root;
    // Replaced by each generate(), so it holds the last run's messages.
    std::string errors;
};

// Outputs drop the source's top folder: layouts/misc/A.csb.txt becomes misc/A.csb. A/pic.png has
// no source of its own here and comes from the sprite line that names it.
TEST_F(AssetGeneratorTest, GoodSourcesBecomeTheTree) {
    write("layouts/misc/A.csb.txt",
          "sprite pic A/pic.png @10,10 size=20,30\nanim Go 0 10\n"
          "track pic rot 0:0 10:90\n");
    write("sounds/s.txt", "sounds/ping.mp3 0.2 bell 880\n");
    write("particles/p.txt", "particles/p.plist maxParticles=5\n");
    write("files/shader/x.fsh", "void main() {}\n");
    ASSERT_EQ(generate(), 0) << errors;
    for (const char* file :
         {"misc/A.csb", "misc/A/pic.png", "sounds/ping.mp3", "particles/p.plist", "shader/x.fsh"}) {
        EXPECT_TRUE(fs::exists(root / "out" / file)) << file;
    }
    // A source that goes away takes its output with it on the next run.
    fs::remove(root / "src/sounds/s.txt");
    // This run works on the existing output tree, so it shows that a stale file is removed while
    // the rest is kept.
    ASSERT_EQ(generate(), 0) << errors;
    EXPECT_FALSE(fs::exists(root / "out/sounds/ping.mp3"));
    EXPECT_TRUE(fs::exists(root / "out/misc/A.csb"));
}

TEST_F(AssetGeneratorTest, WrongSourcesAreNamedByFileAndLine) {
    const std::string cases[][3] = {
        {"layouts/A.csb.txt", "node a\n  sprite b B.png wobble=1\n",
         "A.csb.txt:2: unknown property 'wobble' for a sprite"},
        {"layouts/A.csb.txt", "node a @1\n", "A.csb.txt:1: pos wants x,y"},
        {"layouts/A.csb.txt", "sprite a\n", "A.csb.txt:1: sprite 'a' needs a picture"},
        {"layouts/A.csb.txt", "node a\nanim X 10 5\n", "A.csb.txt:2: anim wants"},
        {"layouts/A.csb.txt", "node a\ntrack b pos 0:1,1\n",
         "A.csb.txt:2: track node 'b' is not in this layout"},
        {"layouts/A.csb.txt", "node a\ntrack a rot 5:1 2:0\n",
         "A.csb.txt:2: key frames of a track must increase"},
        {"layouts/A.csb.txt", "node a\ntrack a rot 0:1 bouncy 5:0\n",
         "A.csb.txt:2: unknown ease 'bouncy'"},
        {"layouts/A.csb.txt", "layout g G.csb\n", "nested layout 'G.csb' has no source"},
        {"pictures/p.txt", "a.png 10y10 rect #ffffff\n", "p.txt:1: a picture line wants"},
        {"pictures/p.txt", "a.png 10x10 blob #ffffff\n", "p.txt:1: unknown shape 'blob'"},
        {"sounds/s.txt", "a.mp3 0.2 sine x\n", "s.txt:1: bad note 'x'"},
    };
    for (const auto& [file, text, expected] : cases) {
        // Both trees go, so a case sees its own source alone and an `out` folder can only come
        // from this run.
        fs::remove_all(root / "src");
        fs::remove_all(root / "out");
        write(file, text);
        // Exactly 1 is wanted: a crash, or a shell that cannot find the generator, must not pass
        // for a diagnosed error.
        EXPECT_EQ(generate(), 1) << file << ": " << text;
        EXPECT_NE(errors.find(expected), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(root / "out")) << "written despite: " << expected;
    }
}

}  // namespace
