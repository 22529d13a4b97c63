// The asset generator's diagnostics: a wrong source stops the build with "file:line: what",
// and nothing is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "eng/texture.h"

namespace fs = std::filesystem;

namespace {

class AssetGeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("qm_assetgen_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src/layouts");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& text) {
        fs::path path = root / "src" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    std::string bytesOf(const std::string& relative) const {
        std::ifstream in(root / "out" / relative, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Runs the generator; its exit status, with what it printed on standard error in `errors`.
    int generate() {
        const std::string command = std::string(QM_ASSETGEN) + " --src " + (root / "src").string() +
                                    " --out " + (root / "out").string() + " " +
                                    QM_PICTURE_FONT_ARGS + " 2> " + (root / "errors.txt").string();
        int status = std::system(command.c_str());
        std::ifstream in(root / "errors.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root;
    std::string errors;
};

TEST_F(AssetGeneratorTest, GoodSourcesBecomeTheTree) {
    write("layouts/misc/A.csb.txt",
          "sprite pic A/pic.png @10,10 size=20,30\nanim Go 0 10\n"
          "track pic rot 0:0 10:90\n");
    write("sounds/s.txt", "sounds/ping.mp3 0.2 bell 880\n");
    write("particles/p.txt", "particles/p.plist maxParticles=5\n");
    write("files/shader/x.fsh", "void main() {}\n");
    write("pictures/misc/B/tile.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
          "<rect width='8' height='4' rx='1' fill='#e84393'/></svg>\n");
    ASSERT_EQ(generate(), 0) << errors;
    for (const char* file : {"misc/A.csb", "misc/A/pic.png", "misc/B/tile.png", "sounds/ping.mp3",
                             "particles/p.plist", "shader/x.fsh"}) {
        EXPECT_TRUE(fs::exists(root / "out" / file)) << file;
    }
    // A source that goes away takes its output with it on the next run.
    fs::remove(root / "src/sounds/s.txt");
    ASSERT_EQ(generate(), 0) << errors;
    EXPECT_FALSE(fs::exists(root / "out/sounds/ping.mp3"));
    EXPECT_TRUE(fs::exists(root / "out/misc/A.csb"));
}

// The SVG's own size is the picture's; colours come out straight (not premultiplied), as PNG
// means them, and the same sources give the same bytes.
TEST_F(AssetGeneratorTest, PicturesAreTheirSvgRenderedAtItsSize) {
    write("pictures/p.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='2'>"
          "<rect width='2' height='2' fill='#ff0000'/>"
          "<rect x='2' width='2' height='2' fill='#0000ff' fill-opacity='0.5'/>"
          "<text x='1' y='2' font-family='Comfortaa' font-size='2'>Q</text></svg>\n");
    ASSERT_EQ(generate(), 0) << errors;
    const std::string first = bytesOf("p.png");
    eng::Texture::Pixels pixels;
    std::string error;
    ASSERT_TRUE(eng::Texture::decodePng(reinterpret_cast<const uint8_t*>(first.data()),
                                        first.size(), &pixels, &error))
        << error;
    ASSERT_EQ(pixels.width, 4);
    ASSERT_EQ(pixels.height, 2);
    // Decoded premultiplied: a half-covered blue pixel is (0, 0, alpha, alpha).
    const uint8_t* blue = &pixels.rgba[(1 * 4 + 3) * 4];
    EXPECT_EQ(blue[0], 0);
    EXPECT_NEAR(blue[2], 128, 1);
    EXPECT_NEAR(blue[3], 128, 1);
    EXPECT_EQ(pixels.rgba[3], 255);

    fs::remove_all(root / "out");
    ASSERT_EQ(generate(), 0) << errors;
    EXPECT_EQ(bytesOf("p.png"), first);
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
        {"pictures/p.txt", "a.png 10x10 rect #ffffff\n",
         "p.txt: a picture source must be an .svg file"},
        {"pictures/a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect",
         "a.svg: not a readable SVG"},
        {"pictures/a.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='10.5' height='10'/>",
         "a.svg: width and height must be whole pixels"},
        {"pictures/a.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'/>",
         "a.svg: width and height must be whole pixels"},
        {"sounds/s.txt", "a.mp3 0.2 sine x\n", "s.txt:1: bad note 'x'"},
    };
    for (const auto& [file, text, expected] : cases) {
        fs::remove_all(root / "src");
        fs::remove_all(root / "out");
        write(file, text);
        EXPECT_EQ(generate(), 1) << file << ": " << text;
        EXPECT_NE(errors.find(expected), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(root / "out")) << "written despite: " << expected;
    }
}

}  // namespace
