// The asset generator's diagnostics: a wrong source stops the build with "file:line: what",
// and nothing is written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eng/texture.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a scratch tree: sources under root/src, output under root/out, standard error in
// root/errors.txt. write() fills the sources, generate() runs the tool as a child process, and
// bytesOf() reads a result back.
class AssetGeneratorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart; tests within one
        // process reuse the path in turn, so it is cleared first.
        root = fs::temp_directory_path() / ("qm_assetgen_" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The out folder is deliberately not created here: the diagnostics test takes its
        // existence as proof that something was written.
        fs::create_directories(root / "src/layouts");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& relative, const std::string& text) {
        fs::path path = root / "src" / relative;
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the generator starts.
        std::ofstream(path) << text;
    }

    std::string bytesOf(const std::string& relative) const {
        // A missing file is not reported here; it reads as an empty string.
        std::ifstream in(root / "out" / relative, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Runs the generator; its exit status, with what it printed on standard error in `errors`.
    int generate(const std::string& options = "") {
        // The line goes through the shell, which does the redirection and splits `options` at
        // spaces, so one string can carry several arguments.
        const std::string command = std::string(QM_ASSETGEN) + " --src " + (root / "src").string() +
                                    " --out " + (root / "out").string() + " " +
                                    QM_PICTURE_FONT_ARGS + " " + options + " 2> " +
                                    (root / "errors.txt").string();
        int status = std::system(command.c_str());
        std::ifstream in(root / "errors.txt");
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        // std::system() returns a wait status, not the exit code, so it has to be unpacked. A run
        // ended by a signal gives -1, which matches neither the 0 nor the 1 that the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root;
    std::string errors;
};

TEST_F(AssetGeneratorTest, GoodSourcesBecomeTheTree) {
    // No picture source is written for A/pic.png, yet misc/A/pic.png is expected below: the sprite
    // line with its size has to be enough to produce it.
    write("layouts/misc/A.csb.txt",
          "sprite pic A/pic.png @10,10 size=20,30\nanim Go 0 10\n"
          "track pic rot 0:0 10:90\n");
    write("sounds/s.txt", "sounds/ping.mp3 notes celesta \"c'e'\"\n");
    write("particles/p.txt", "particles/p.plist maxParticles=5\n");
    write("files/shader/x.fsh", "void main() {}\n");
    write("pictures/misc/B/tile.svg",
          "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
          "<rect width='8' height='4' rx='1' fill='#e84393'/></svg>\n");
    ASSERT_EQ(generate(), 0) << errors;
    // The top source folder drops out of the path for layouts, files and pictures, so
    // files/shader/x.fsh becomes shader/x.fsh. Sounds and particles take theirs from the text of
    // the line instead, not from the name of the .txt file.
    for (const char* file : {"misc/A.csb", "misc/A/pic.png", "misc/B/tile.png", "sounds/ping.mp3",
                             "particles/p.plist", "shader/x.fsh"}) {
        EXPECT_TRUE(fs::exists(root / "out" / file)) << file;
    }
    // A source that goes away takes its output with it on the next run.
    fs::remove(root / "src/sounds/s.txt");
    ASSERT_EQ(generate(), 0) << errors;
    EXPECT_FALSE(fs::exists(root / "out/sounds/ping.mp3"));
    // Only the orphaned output may go; an output whose source remains has to survive the second
    // run.
    EXPECT_TRUE(fs::exists(root / "out/misc/A.csb"));
}

// The SVG's own size is the picture's; colours come out straight (not premultiplied), as PNG
// means them, and the same sources give the same bytes.
TEST_F(AssetGeneratorTest, PicturesAreTheirSvgRenderedAtItsSize) {
    // The left half is opaque red and the right half is blue at half opacity, which gives one
    // pixel of each kind to check. The text brings font rendering into the byte comparison at the
    // end.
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
    // The pixel is row 1, column 3, at byte (1*4+3)*4 = 28. Half of 255 is 127.5, hence 128 give
    // or take 1. Had the file held premultiplied colour, decoding would multiply by alpha a second
    // time and blue would come out near 64.
    EXPECT_EQ(blue[0], 0);
    EXPECT_NEAR(blue[2], 128, 1);
    EXPECT_NEAR(blue[3], 128, 1);
    // Byte 3 is the alpha of the top left pixel, under the opaque red.
    EXPECT_EQ(pixels.rgba[3], 255);

    // With the old output gone, equal bytes can only come from rendering again, not from a file
    // left in place.
    fs::remove_all(root / "out");
    ASSERT_EQ(generate(), 0) << errors;
    EXPECT_EQ(bytesOf("p.png"), first);
}

TEST_F(AssetGeneratorTest, WrongSourcesAreNamedByFileAndLine) {
    // Each row is a source path, its text and a fragment of the expected message.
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
        {"sounds/s.txt", "a.mp3 0.2 sine\n", "s.txt:1: unknown sound layer '0.2'"},
        {"sounds/s.txt", "a.mp3 notes kazoo \"c\"\n", "s.txt:1: unknown instrument 'kazoo'"},
        {"sounds/s.txt", "a.mp3 notes harp\n", "s.txt:1: a notes layer wants"},
        {"sounds/s.txt", "a.mp3 sox whitenoise\n", "s.txt:1: a sox layer starts with sox's synth"},
        {"sounds/s.txt", "a.mp3 theme ../../etc/x\n", "s.txt:1: a theme sound is a plain name"},
        {"sounds/s.txt", "a.mp3 say en \"-w\"\n", "s.txt:1: the words to say cannot start"},
        {"sounds/s.txt", "a.mp3 loop sox synth 1 sine 440\n",
         "s.txt:1: a loop without a score wants loop=SECONDS"},
        {"sounds/s.txt", "a.mp3 loop=x sox synth 1 sine 440\n", "s.txt:1: bad loop length"},
        {"sounds/s.txt", "a.mp3 sox synth 1 sine 440 at=-1\n", "s.txt:1: bad layer option"},
        {"sounds/s.txt", "a.mp3\n", "s.txt:1: sound 'a.mp3' has no layer"},
        {"sounds/s.txt", "a.mp3 sox synth 0.1 sine 440\na.mp3 sox synth 0.1 sine 440\n",
         "s.txt:2: sound 'a.mp3' is declared twice"},
        // What the tools themselves reject is named at the clip's line too.
        {"sounds/s.txt", "a.mp3 sox synth 0.1 sine 440 wobble 3\n", "s.txt:1: sox failed"},
        {"sounds/s.txt", "a.mp3 notes harp \"c ] d\"\n", "s.txt:1:"},
        {"sounds/s.txt", "a.mp3 tune missing.abc\n", "s.txt:1:"},
        {"sounds/s.txt", "a.mp3 theme no-such-sound\n", "s.txt:1: sox failed"},
    };
    for (const auto& [file, text, expected] : cases) {
        // Each case starts with no other source, so the message can only come from the file
        // written next; write() creates the folders again.
        fs::remove_all(root / "src");
        fs::remove_all(root / "out");
        write(file, text);
        // Exactly 1 is required, so a crash (-1) or a command the shell cannot find (127) does not
        // pass for a diagnostic.
        EXPECT_EQ(generate(), 1) << file << ": " << text;
        // A substring match lets the rows leave out the leading folders and the tail of the
        // message.
        EXPECT_NE(errors.find(expected), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(root / "out")) << "written despite: " << expected;
    }
}

// The samples a gapless player plays from a clip: the LAME header's frame count less the
// encoder's delay and padding; -1 without that header.
long playedSamples(const std::string& mp3) {
    // "Info" marks the header of a constant bit rate file; variable bit rate files carry "Xing"
    // there and so give -1.
    const size_t info = mp3.find("Info");
    if (info == std::string::npos || info + 8 > mp3.size())
        return -1;
    // Reads four bytes, highest first. The uint8_t casts keep bytes from 0x80 up from turning
    // negative where char is signed.
    auto word = [&](size_t at) {
        return long(uint8_t(mp3[at])) << 24 | long(uint8_t(mp3[at + 1])) << 16 |
               long(uint8_t(mp3[at + 2])) << 8 | long(uint8_t(mp3[at + 3]));
    };
    // The flag bits tell which optional fields follow: 1 the frame count, 2 the byte count, 4 a
    // 100-byte seek table, 8 a quality value. Without the frame count there is no length to work
    // out.
    const long flags = word(info + 4);
    if (!(flags & 1))
        return -1;
    const long frames = word(info + 8);
    // Skips the fields that are present. With all four flags that is 4+4+100+4 = 112 bytes, which
    // puts the encoder's tag at info + 120.
    const size_t lame = info + 8 + (flags & 1 ? 4 : 0) + (flags & 2 ? 4 : 0) +
                        (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    // The timing bytes read below are numbers 21 to 23 of the tag, so 24 bytes have to be there.
    if (lame + 24 > mp3.size() || mp3.compare(lame, 4, "LAME") != 0)
        return -1;
    // Two 12-bit numbers share three bytes: 24 07 C0 (hex) gives a delay of 0x240 = 576 and a
    // padding of 0x7C0 = 1984.
    const auto* timing = reinterpret_cast<const uint8_t*>(mp3.data() + lame + 21);
    const long delay = timing[0] << 4 | timing[1] >> 4;
    const long padding = (timing[1] & 0xf) << 8 | timing[2];
    // A frame holds 1152 samples at this rate. With the numbers above, 30 frames give 34560 - 576
    // - 1984 = 32000.
    return frames * 1152 - delay - padding;
}

// Takes a full path, unlike bytesOf(), because the first run's files are moved out of the out
// folder. A missing file reads as empty, which the caller checks for.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every kind of layer, made twice from the same sources, gives the same bytes; a loop lasts
// exactly its period, whatever rings past it (effects are encoded at 32 kHz).
TEST_F(AssetGeneratorTest, SoundsAreReproducibleAndLoopsLastTheirPeriod) {
    // The indented lines continue the clip above them, so mixed.mp3 has three layers: a theme
    // sound, speech and notes.
    write("sounds/s.txt",
          "sounds/score.mp3 loop notes marimba \"c'2 e'2\" tempo=120\n"
          "sounds/texture.mp3 loop=0.5 sox synth 0.7 pinknoise band 2000 1000\n"
          "sounds/mixed.mp3 theme bell\n"
          "  say en \"hello\" at=0.1 gain=-6 highpass 200\n"
          "  notes drums \"C,,^F,,\" tempo=200 reverb 20\n");
    ASSERT_EQ(generate(), 0) << errors;
    const fs::path first = root / "first";
    // Moving the first output away makes the second run start from nothing and leaves both sets to
    // compare.
    fs::rename(root / "out", first);
    ASSERT_EQ(generate(), 0) << errors;
    for (const char* clip : {"score.mp3", "texture.mp3", "mixed.mp3"}) {
        const std::string bytes = readBytes(first / "sounds" / clip);
        EXPECT_FALSE(bytes.empty()) << clip;
        EXPECT_EQ(bytes, readBytes(root / "out/sounds" / clip)) << clip << " differs between runs";
    }
    // One second at 32 kHz, which is two beats at tempo=120.
    EXPECT_EQ(playedSamples(readBytes(first / "sounds/score.mp3")), 32000);
    // 0.5 s at 32 kHz is 16000 samples, although the layer itself synthesizes 0.7 s, or 22400.
    EXPECT_EQ(playedSamples(readBytes(first / "sounds/texture.mp3")), 16000);
}

// Where a loop comes round, the step from its last sample to its first is no bigger than the
// clip's own steps: a string note held into the end whose release rings past it, and smooth
// brown noise that runs on past the loop's length, would both jump there if left as they are.
TEST_F(AssetGeneratorTest, LoopsComeRoundWithoutAStep) {
    write("sounds/s.txt",
          "sounds/held.mp3 loop notes strings \"c'8\" tempo=120 reverb 50\n"
          "sounds/brown.mp3 loop=0.5 sox synth 0.7 brownnoise\n");
    const fs::path report = root / "report.tsv";
    ASSERT_EQ(generate("--sound-report " + report.string()), 0) << errors;
    std::ifstream rows(report);
    std::string row;
    std::getline(rows, row);
    // Pins the column order, since the loop below picks seam_step and typical_step by position, as
    // fields 6 and 7.
    EXPECT_EQ(row, "path\tseconds\tlufs\tpeak_db\tpeak_limited\tbytes\tseam_step\ttypical_step");
    int loops = 0;
    while (std::getline(rows, row)) {
        std::vector<std::string> fields;
        std::stringstream split(row);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        // Stops before the indexing below when a row is short.
        ASSERT_EQ(fields.size(), 8u) << row;
        EXPECT_LE(std::stod(fields[6]), std::stod(fields[7])) << fields[0] << " steps at its seam";
        ++loops;
    }
    // Without this count a report with no rows would pass, as the loop would compare nothing.
    EXPECT_EQ(loops, 2);
}

}  // namespace
