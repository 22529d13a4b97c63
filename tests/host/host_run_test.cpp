/*
 * Runs the whole program inside the test process through app::Host and judges a run by what it
 * leaves behind: the exit status, the text on standard error, the event log, the tree dump, the
 * pictures and the frame table. The fixture makes a temporary folder and fills an options object
 * with paths inside it. A test then adjusts the options, writes a script or clears the script path
 * for a run without one, runs the host, and only then reads the files back. Tests that touch
 * process-wide state, such as environment variables or the working folder, put it back, because
 * later tests share the process.
 */
#include <gtest/gtest.h>
#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "eng/ref.h"
#include "eng/texture.h"
#include "host.h"

namespace {

namespace fs = std::filesystem;

// Every test gets a new fixture object, but the folder name depends only on the process id, so
// tests of one process use the same path one after another. Removing the folder in TearDown is
// what keeps one test's log, data and pictures from being read by the next.
class HostRunTest : public ::testing::Test {
  protected:
    // The process id in the folder name keeps test processes running side by side apart. The
    // defaults describe a scripted, headless run of the demonstration scene; tests of the game
    // itself must switch demo off.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("host_run." + std::to_string(::getpid()));
        fs::create_directories(folder);
        options.headless = true;
        options.screenWidth = 1280;
        options.screenHeight = 720;
        options.dataDir = (folder / "data").string();
        options.galleryDir = (folder / "gallery").string();
        options.eventsPath = (folder / "events.jsonl").string();
        options.scriptPath = (folder / "run.script").string();
        options.demo = true;
    }
    void TearDown() override { fs::remove_all(folder); }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file, so a host started on the next line reads the whole script. An earlier script is
    // overwritten, not appended to.
    void writeScript(const std::string& text) { std::ofstream(options.scriptPath) << text; }

    // Parses the event log as one JSON object a line, in file order. Each returned object is a new
    // reference that the caller must give back with json_decref. A log that does not exist gives
    // an empty vector, so callers that look at the last event first assert that there is one.
    std::vector<json_t*> events() {
        std::vector<json_t*> result;
        std::ifstream file(options.eventsPath);
        for (std::string line; std::getline(file, line);) {
            json_error_t error;
            json_t* object = json_loads(line.c_str(), 0, &error);
            // A line that does not parse fails the test and shows its text, but reading goes on,
            // so the remaining events can still be checked.
            EXPECT_NE(object, nullptr) << line;
            if (object != nullptr)
                result.push_back(object);
        }
        return result;
    }

    fs::path folder;
    app::Options options;
};

// A whole scripted run of the program: the demonstration scene, a tap by node path, the tree
// dump, a shot of the --screen size, and the exit reported in the event log.
TEST_F(HostRunTest, ScriptedRunWritesTreeShotAndEvents) {
    std::string tree = (folder / "tree.json").string();
    std::string shot = (folder / "shot.png").string();
    // The dump and the shot come before quit, and both use absolute paths inside the test's
    // folder, so the checks below find them wherever the test was started.
    writeScript("frames 2\ntapnode demo/target\ntree " + tree + "\nshot " + shot + "\nquit\n");
    EXPECT_EQ(app::Host(options).run(), 0);

    json_error_t error;
    json_t* root = json_load_file(tree.c_str(), 0, &error);
    ASSERT_NE(root, nullptr) << error.text;
    EXPECT_STREQ(json_string_value(json_object_get(root, "type")), "Scene");
    // json_object_get and json_array_get lend their results: demo, node and box all belong to root
    // and are valid only until the json_decref of root below.
    json_t* demo = json_array_get(json_object_get(root, "children"), 0);
    EXPECT_STREQ(json_string_value(json_object_get(demo, "name")), "demo");
    bool sawTarget = false;
    size_t index;
    json_t* node;
    json_array_foreach(json_object_get(demo, "children"), index, node) {
        // Only the presence of each key is checked, on every child of the demo node: a key holding
        // a JSON null would still pass, since jansson returns a null pointer only for a missing
        // key.
        for (const char* key : {"name", "type", "pos", "anchor", "size", "scale", "rotation",
                                "visible", "opacity", "z", "box", "children"}) {
            EXPECT_NE(json_object_get(node, key), nullptr) << key;
        }
        if (std::string(json_string_value(json_object_get(node, "name"))) == "target") {
            sawTarget = true;
            // The box is left, bottom, width, height: 480 - 180 / 2 = 390 and 120 - 64 / 2 = 88.
            json_t* box = json_object_get(node, "box");  // 180 x 64 around (480, 120)
            EXPECT_DOUBLE_EQ(json_number_value(json_array_get(box, 0)), 390.0);
            EXPECT_DOUBLE_EQ(json_number_value(json_array_get(box, 1)), 88.0);
            EXPECT_DOUBLE_EQ(json_number_value(json_array_get(box, 2)), 180.0);
        }
    }
    // Without this a dump lacking the target node would pass, as the box checks would never run.
    EXPECT_TRUE(sawTarget);
    json_decref(root);

    // The PNG header carries the size: the --screen size, not the design size.
    std::ifstream png(shot, std::ios::binary);
    // 24 bytes reach just to the end of the height: an 8-byte signature, 4 bytes of chunk length,
    // 4 of chunk type, then width and height of 4 bytes each. A shorter file makes the read fail,
    // which the assertion on good() catches.
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(png.good());
    // PNG stores numbers with the high byte first. A width of 1280 is the bytes 0, 0, 5, 0, which
    // gives 5 << 8 = 1280; a height of 720 is 0, 0, 2, 208, which gives 512 + 208.
    auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 1280);
    EXPECT_EQ(be32(20), 720);

    std::vector<json_t*> log = events();
    ASSERT_FALSE(log.empty());
    // The exit event has to be the very last line, so anything logged after it would fail here.
    json_t* last = log.back();
    EXPECT_STREQ(json_string_value(json_object_get(last, "ev")), "exit");
    EXPECT_EQ(json_integer_value(json_object_get(last, "status")), 0);
    // This frame number belongs to the exact script above; commands added to it may move the exit
    // to a later frame.
    EXPECT_EQ(json_integer_value(json_object_get(last, "f")), 4);
    for (json_t* event : log)
        json_decref(event);
}

// Both kinds of script error, one found while reading the script and one found while playing it,
// must end with status 2 and a message of the form path:line: reason.
TEST_F(HostRunTest, ScriptErrorsExitTwoNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\nfly away\n", ":2: unknown command 'fly'"},  // before anything runs
        {"frames 1\n\ntapnode demo/nothing\n", ":3: no node matches 'demo/nothing'"},
    };
    for (const Case& c : cases) {
        writeScript(c.script);
        // Standard error is captured for each case separately, so the message of the first cannot
        // satisfy the check of the second.
        testing::internal::CaptureStderr();
        int status = app::Host(options).run();
        std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2);
        EXPECT_NE(stderrText.find(options.scriptPath + c.message), std::string::npos) << stderrText;
    }
}

}  // namespace

namespace {

// Removes one environment variable for the lifetime of the object and restores it in the
// destructor, which also runs when a failed ASSERT returns from the test early.
class ScopedUnsetEnv {
  public:
    // The value is copied before unsetenv, because the pointer from getenv may not outlast a
    // change to the environment.
    explicit ScopedUnsetEnv(const char* name) : name_(name) {
        if (const char* value = std::getenv(name))
            saved_ = value;
        ::unsetenv(name);
    }
    ~ScopedUnsetEnv() {
        if (saved_)
            ::setenv(name_, saved_->c_str(), 1);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set at all, in which case the destructor leaves it unset; a
    // variable set to empty text is restored as such.
    std::optional<std::string> saved_;
};

// Without a display the program goes headless by itself; the demonstration plays by itself,
// shoots every step into --shots and ends.
TEST_F(HostRunTest, AutoplayWithoutDisplayRunsHeadlessAndShoots) {
    ScopedUnsetEnv display("DISPLAY");
    ScopedUnsetEnv wayland("WAYLAND_DISPLAY");
    // Confirms the starting condition: if a display were still found, the run below would not
    // exercise the switch to headless.
    EXPECT_FALSE(app::Host::hasDisplay());
    // The fixture asks for headless, so this must be taken back for the program to have to decide
    // by itself.
    options.headless = false;
    // Autoplay takes the place of a script; the command line refuses the two together.
    options.scriptPath.clear();
    options.autoplay = true;
    options.shotsDir = (folder / "shots").string();
    EXPECT_EQ(app::Host(options).run(), 0);
    // The demo flag is still on from the fixture, so the pictures are those of the demonstration
    // scene, numbered from 1, and not those of the game.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(fs::exists(folder / "shots" / ("demo-" + std::to_string(i) + ".png"))) << i;
    }
    std::vector<json_t*> log = events();
    ASSERT_FALSE(log.empty());
    EXPECT_STREQ(json_string_value(json_object_get(log.back(), "ev")), "exit");
    for (json_t* event : log)
        json_decref(event);
}

// --frame-times writes a header and one line a frame, numbered from 1; with --draw-every-frame
// every frame is drawn and counts its quads.
// Frame times that cannot be written (a full disk) are said at once, not left silently empty.
TEST_F(HostRunTest, FrameTimesThatCannotBeWrittenEndTheRunAtStart) {
    // On Linux this device can be opened, but every write to it fails for lack of space. The run
    // can therefore notice the trouble only by really writing, not by a successful open.
    options.frameTimesPath = "/dev/full";
    writeScript("frames 3\nquit\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(options).run(), 2);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    // The message goes on with the reason after the last colon; that part is left out of the
    // comparison.
    EXPECT_NE(printed.find("quillmarr: cannot write the frame times /dev/full: "),
              std::string::npos)
        << printed;
}

// Three frames must give exactly three rows under the header, with nothing added for quit.
TEST_F(HostRunTest, FrameTimesHaveALineForEveryFrame) {
    options.frameTimesPath = (folder / "frames.tsv").string();
    options.drawEveryFrame = true;
    writeScript("frames 3\nquit\n");
    EXPECT_EQ(app::Host(options).run(), 0);

    std::ifstream file(options.frameTimesPath);
    std::string header;
    std::getline(file, header);
    EXPECT_EQ(header,
              "frame\tend_s\twall_ms\tcpu_ms\tproc_cpu_ms\tdrawn\tquads\tskipped\tdraw_calls");
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(file, line);) {
        std::vector<double> row;
        std::istringstream fields(line);
        // Extraction splits at the tabs and stops at the first text that is not a number, so an
        // empty or malformed field leaves fewer than nine values and fails the size check.
        for (double value; fields >> value;)
            row.push_back(value);
        ASSERT_EQ(row.size(), 9u) << line;
        rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 3u);
    // The columns follow the header: 0 is the frame number, 2 to 4 are the wall, thread and
    // process times, 5 is drawn and 6 is quads. Times may be 0, since a frame can be shorter than
    // the clock can tell.
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][0], double(i + 1));
        EXPECT_GE(rows[i][2], 0.0);
        EXPECT_GE(rows[i][3], 0.0);
        EXPECT_GE(rows[i][4], 0.0);
        EXPECT_EQ(rows[i][5], 1.0);
        EXPECT_GT(rows[i][6], 0.0);
    }
    // The end time may stand still but must not run backwards from the first frame to the last.
    EXPECT_LE(rows[0][1], rows[2][1]);
}

// Without --demo the program runs the game: its first screen is the start screen.
// A display that names nothing: the window cannot open, and the run says so on standard error.
class NoDisplayTest : public HostRunTest {
  protected:
    // The base SetUp must come first, since it sets headless to true and this one turns it off
    // again. SDL_VIDEODRIVER is removed too, as a driver forced from outside could open a window
    // without the X display named here.
    void SetUp() override {
        HostRunTest::SetUp();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            const char* value = std::getenv(name);
            // Each value is copied before it is unset, with nullopt for a variable that did not
            // exist, so TearDown can tell absent from empty.
            saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("DISPLAY", ":4242", 1);
        options.headless = false;
    }
    // A variable that was absent is unset again, which also removes the DISPLAY set for the test.
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        HostRunTest::TearDown();
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// With neither a script nor autoplay there is nothing to carry on with unseen, so a missing window
// ends the run with status 1, unlike the scripted run below.
TEST_F(NoDisplayTest, WithNothingToShowHeadlessTheRunEndsWithStatusOne) {
    options.scriptPath.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(options).run(), 1);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no window could be opened: cannot open the display DISPLAY=:4242"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("nothing would be seen"), std::string::npos) << said;
}

// The same unreachable display, but a script gives the run work to do without a window: the
// failure is still reported, and the status is 0.
TEST_F(NoDisplayTest, AScriptedRunSaysSoAndGoesOnHeadless) {
    writeScript("frames 2\nquit\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(options).run(), 0);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("no window could be opened: cannot open the display DISPLAY=:4242"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("; running headless"), std::string::npos) << said;
}

TEST_F(HostRunTest, AnAssetsFolderThatIsNoAssetTreeEndsTheRunAtStart) {
    writeScript("frames 2\nquit\n");
    // The folder has misc/ but no scenes/, so half of the expected layout is not enough to be
    // accepted.
    const fs::path notATree = folder / "photos";
    fs::create_directories(notATree / "misc");
    options.assetsDir = notATree.string();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(app::Host(options).run(), 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("--assets " + notATree.string() + " is not an asset tree"),
              std::string::npos)
        << said;
    // The refusal comes before the event log is created, so a wrong folder leaves no trace of a
    // started run.
    EXPECT_FALSE(fs::exists(options.eventsPath)) << "nothing started";
    options.assetsDir = app::Host::defaultAssetRoot();
    // The counter-check: the default folder passes the same test, so the refusal above is not a
    // check that turns down everything.
    EXPECT_TRUE(app::Host::isAssetTree(options.assetsDir));
}

TEST_F(HostRunTest, GameStartsWithTheStartScreen) {
    options.demo = false;
    writeScript("frames 3\nquit\n");
    EXPECT_EQ(app::Host(options).run(), 0);
    std::vector<json_t*> log = events();
    bool startScreenBuilt = false;
    for (json_t* event : log) {
        // Not every event has a name, and jansson gives a null pointer for a missing one, hence
        // the null check before the comparison.
        const char* name = json_string_value(json_object_get(event, "name"));
        if (std::string_view(json_string_value(json_object_get(event, "ev"))) == "screen" &&
            name != nullptr && std::string_view(name) == "Policy")
            startScreenBuilt = true;
        // The name points into the event, so the event is released only after the comparison.
        json_decref(event);
    }
    EXPECT_TRUE(startScreenBuilt);
}

// Through the first half of a fade the screen shows the outgoing scene darkening; a shot shows
// the same. The splash fades to the main menu from frame 192: at frame 194 its 0.5 s fade has
// run 2 frames, darkening the splash by 2 x (2/30) / 0.5.
TEST_F(HostRunTest, AShotDuringAFadeShowsWhatTheScreenShows) {
    // The screen size matches the sampling grid below, which reads pixels up to 960 x 640.
    options.demo = false;
    options.screenWidth = 960;
    options.screenHeight = 640;
    const std::string before = (folder / "before.png").string();
    const std::string during = (folder / "during.png").string();
    // 191 frames and then 3 more bring the second shot to frame 194, two frames into the fade; the
    // first shot is the undarkened splash to compare with.
    writeScript("frames 191\nshot " + before + "\nframes 3\nshot " + during + "\nquit\n");
    ASSERT_EQ(app::Host(options).run(), 0);
    eng::Texture* start = eng::Texture::createFromPngFile(before);
    eng::Texture* fading = eng::Texture::createFromPngFile(during);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(fading, nullptr);
    // The outgoing scene darkens fully in the first half of the fade, hence the factor 2: 2 x
    // 0.0667 / 0.5 = 0.267 is lost and about 0.733 kept. A channel of 200 should become about 147.
    const double kept = 1.0 - 2.0 * (2.0 / 30.0) / 0.5;
    int compared = 0;
    for (int y = 0; y < 640; y += 40) {
        for (int x = 0; x < 960; x += 40) {
            const eng::Color4B shown = start->pixelAt(x, y);
            const eng::Color4B dark = fading->pixelAt(x, y);
            for (auto [bright, darker] :
                 {std::pair{shown.r, dark.r}, {shown.g, dark.g}, {shown.b, dark.b}}) {
                // Dark channels prove nothing: 10 would fall only to 7, which is within the
                // tolerance of 3 even if no fade happened. From 60 up the drop is at least 16.
                if (bright < 60)
                    continue;
                ++compared;
                EXPECT_NEAR(darker, bright * kept, 3) << x << "," << y;
            }
        }
    }
    // The grid has 24 x 16 points with three channels each, 1152 values; this makes sure that
    // enough of them were bright enough to be compared.
    EXPECT_GT(compared, 100);
    eng::AutoreleasePool::drain();
}

// --autoplay runs the game's own demo (its script is checked scene by scene in
// whole_game_autoplay_test.cpp): a numbered picture at every step worth seeing, from the main
// menu to the main menu again after the photo screen.
TEST_F(HostRunTest, GameAutoplayPlaysFromTheLaunchBackToTheMainMenu) {
    options.demo = false;
    options.headless = true;
    options.scriptPath.clear();
    options.autoplay = true;
    options.shotsDir = (folder / "shots").string();
    options.galleryDir = (folder / "gallery").string();
    EXPECT_EQ(app::Host(options).run(), 0);

    // The numbered shots, and the contact sheet of them all.
    EXPECT_TRUE(fs::exists(folder / "shots" / "contact-sheet.png"));
    std::vector<std::string> shots;
    for (const fs::directory_entry& shot : fs::directory_iterator(folder / "shots")) {
        if (shot.path().filename() != "contact-sheet.png")
            shots.push_back(shot.path().filename().string());
    }
    // A directory is listed in no particular order. The number at the start of each name makes the
    // sorted order the order of play.
    std::sort(shots.begin(), shots.end());
    ASSERT_GE(shots.size(), 3u);
    EXPECT_EQ(shots.front(), "01-main-menu.png");
    // The two digits are cut off, so the demo may gain or lose pictures without changing this
    // check.
    EXPECT_EQ(shots.back().substr(2), "-main-menu-again.png");
    std::vector<std::string> screens;
    for (json_t* event : events()) {
        if (std::string_view(json_string_value(json_object_get(event, "ev"))) == "screen")
            screens.push_back(json_string_value(json_object_get(event, "name")));
        json_decref(event);
    }
    ASSERT_GE(screens.size(), 2u);
    // The menu is the last screen but one: one more screen event follows it before the run ends.
    EXPECT_EQ(screens[screens.size() - 2], "MainMenu");
}

// Folders given relative to the working folder: the photo screen shows the captured photo and
// "savePhoto" stores it with its picture, not black.
TEST_F(HostRunTest, RelativeFoldersKeepThePhotoScreensPicture) {
    // The working folder belongs to the whole process. It is put back before the first assertion
    // on the result, so a failed run cannot leave later tests inside a folder that TearDown
    // deletes.
    const fs::path started = fs::current_path();
    fs::current_path(folder);
    options.demo = false;
    options.headless = true;
    options.scriptPath.clear();
    options.autoplay = true;
    // One path has a trailing slash and the other a leading dot, and both are resolved against the
    // test's folder. The event log path stays absolute, so events() still finds it after the
    // working folder is restored.
    options.dataDir = "data/";
    options.galleryDir = "./photos";
    const int status = app::Host(options).run();
    fs::current_path(started);
    ASSERT_EQ(status, 0);

    for (json_t* event : events()) {
        EXPECT_STRNE(json_string_value(json_object_get(event, "ev")), "missing")
            << json_dumps(event, 0);
        json_decref(event);
    }
    const fs::path photo = folder / "photos" / "Quillmarr_0001.png";
    ASSERT_TRUE(fs::exists(photo));
    eng::Texture* saved = eng::Texture::createFromPngFile(photo.string());
    ASSERT_NE(saved, nullptr);
    int lit = 0;
    for (int y = 0; y < 640; y += 32) {
        for (int x = 0; x < 960; x += 32) {
            // A point counts as lit when its three channels add up to more than 60, so a dark grey
            // of 20, 20, 20 does not. Of the 30 x 20 = 600 points, more than 100 must be lit.
            const eng::Color4B pixel = saved->pixelAt(x, y);
            lit += (pixel.r + pixel.g + pixel.b > 60) ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100) << "the saved photo is black";
    eng::AutoreleasePool::drain();
}

}  // namespace
