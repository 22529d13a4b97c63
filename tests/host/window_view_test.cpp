/*
 * Opens real SDL windows on a throwaway X server and checks drawing, input mapping, resizing,
 * closing, window properties and full screen. The fixture starts the server and points DISPLAY and
 * the SDL drivers at it before a test body runs, then puts the environment back. Two tests drive a
 * window directly: they push synthetic SDL events, let the window pump them, and read the outcome
 * from the director, the listeners, the hooks or the window. The third runs the whole host from a
 * script and judges it by its exit code and the picture it leaves. The director is one shared
 * instance, so the direct tests reset it before and after use.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "app_hooks.h"
#include "demo_scene.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "host.h"
#include "window_view.h"
#include "x11_window.h"

namespace {

// Walks PATH entry by entry, cutting each off the front of a copy: "/a:/b" tries /a/program, then
// /b/program. Empty entries are skipped, and an unset PATH counts as empty, so the answer is then
// false.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        size_t colon = rest.find(':');
        std::string folder = rest.substr(0, colon);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos)
            break;
        rest.erase(0, colon + 1);
    }
    return false;
}

// A private X server for the test. Xvfb writes its display number to the pipe once it accepts
// connections, so the test waits for exactly that and no longer.
class VirtualDisplay {
  public:
    bool start() {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        // Spawned, not forked: the test process has threads by then, and a forked child that
        // allocates before its exec can hang on a lock another thread held at the fork (the
        // sanitizers' allocator does).
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
                              "1024x768x24", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // The child inherits the write end under the same descriptor number, which is why that
        // number can be passed as text. posix_spawnp returns its error code instead of setting
        // errno.
        const int error = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                         const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (error != 0) {
            // Back to -1, since a failed spawn leaves the pid unspecified and the destructor
            // signals any positive one.
            pid_ = -1;
            ::close(fds[0]);
            return false;
        }
        std::string number;
        char c;
        // The read ends at the newline, or at end of file if the server exits first. End of file
        // can only come because the parent has closed its own copy of the write end; with that
        // still open, a dead server would leave this loop waiting forever.
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return false;
        // A reported "99" becomes ":99", the form DISPLAY takes for a local server.
        display_ = ":" + number;
        return true;
    }
    // Waiting after the signal reaps the child, so no zombie or running server outlasts the
    // fixture.
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// Every test gets a display of its own, and the environment back as it was.
class WindowTest : public ::testing::Test {
  protected:
    // The skip and the server's start come before any variable is changed: if either stops the
    // setup, `saved` is empty and TearDown has nothing to undo.
    void SetUp() override {
        if (!onPath("Xvfb"))
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.start()) << "Xvfb did not start";
        for (const char* name : {"DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name,
                               value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("DISPLAY", server.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    VirtualDisplay server;
    // Name and former value; nullopt marks a variable that was not set, which is restored by
    // unsetting it rather than by making it empty.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(WindowTest, OpensDrawsAFrameAndCloses) {
    eng::Director::reset();
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("window", eng::Size{480, 320}));
    std::string reason;
    auto window =
        app::WindowView::open("test", 480, 320, director.view()->surfaceAttributes(), &reason);
    ASSERT_TRUE(window) << reason;
    EXPECT_EQ(window->width(), 480);
    EXPECT_EQ(window->height(), 320);
    {
        // The inner scope makes the renderer go before the window whose framebuffer it draws into.
        eng::Renderer renderer;
        renderer.setFrameTarget(window->framebuffer(), window->width(), window->height());
        director.setRenderer(&renderer);
        eng::Scene* scene = eng::Scene::create();
        app::ColorRect* rect = app::ColorRect::create({960, 640}, {255, 0, 0});
        scene->addChild(rect);
        director.runWithScene(scene);
        director.setDrawEveryFrame(true);
        window->pumpEvents(nullptr);
        director.stepFrame();
        std::vector<uint8_t> pixels = renderer.readFrame();
        ASSERT_EQ(pixels.size(), 480u * 320u * 4u);
        // Row 160, column 240, four bytes a pixel: (76800 + 240) * 4 = 308160, the first byte of
        // the middle pixel.
        size_t middle = (160u * 480u + 240u) * 4u;
        EXPECT_EQ(pixels[middle], 255);
        EXPECT_EQ(pixels[middle + 1], 0);
        EXPECT_EQ(pixels[middle + 2], 0);
        window->present();

        // Window events map onto the device's: mouse = finger (window pixels to design
        // units), Esc = back key, minimise and restore = the delegate's hooks.
        std::vector<eng::Vec2> touches;
        std::vector<int> keys;
        auto* listener = eng::EventListenerTouchOneByOne::create();
        // Both handlers append to one list, so a press and its release give two entries.
        listener->onTouchBegan = [&touches](eng::Touch* t) {
            touches.push_back(t->location());
            return true;
        };
        listener->onTouchEnded = [&touches](eng::Touch* t) { touches.push_back(t->location()); };
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(listener, scene);
        auto* keyboard = eng::EventListenerKeyboard::create();
        keyboard->onKeyPressed = [&keys](int code) { keys.push_back(code); };
        director.eventDispatcher().addEventListenerWithSceneGraphPriority(keyboard, scene);
        struct Hooks : app::AppHooks {
            std::vector<std::string> calls;
            void initSurfaceAttributes() override {}
            bool didFinishLaunching() override { return true; }
            void didEnterBackground() override { calls.push_back("background"); }
            void willEnterForeground() override { calls.push_back("foreground"); }
        } hooks;

        // SDL_PushEvent copies the event into the queue, so one struct can be altered and pushed
        // again; the release below keeps the press's button and position.
        SDL_Event event{};
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 240;  // the middle of a 480 x 320 window
        event.button.y = 80;   // a quarter down: three quarters up the design area
        SDL_PushEvent(&event);
        event.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&event);
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&key);
        key.key.keysym.sym = SDLK_BACKSPACE;
        SDL_PushEvent(&key);
        SDL_Event windowEvent{};
        windowEvent.type = SDL_WINDOWEVENT;
        windowEvent.window.event = SDL_WINDOWEVENT_MINIMIZED;
        SDL_PushEvent(&windowEvent);
        windowEvent.window.event = SDL_WINDOWEVENT_RESTORED;
        SDL_PushEvent(&windowEvent);
        SDL_PushEvent(&windowEvent);  // restoring what is not minimised is no foreground
        window->pumpEvents(&hooks);
        director.stepFrame();
        ASSERT_EQ(touches.size(), 2u);
        // The design area is 960 x 640 with y upwards, twice the window each way: x = 240 * 2 =
        // 480, and y = 640 - 80 * 2 = 480.
        EXPECT_FLOAT_EQ(touches[0].x, 480.0f);
        EXPECT_FLOAT_EQ(touches[0].y, 480.0f);
        EXPECT_EQ(keys, (std::vector<int>{6, 7}));
        EXPECT_EQ(hooks.calls, (std::vector<std::string>{"background", "foreground"}));

        // A resized window stretches the design area over its new size.
        SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 600, 300);
        window->pumpEvents(&hooks);
        // The test sets no new frame target itself: pumping the resize must bring both the view
        // and the renderer to the new size.
        EXPECT_EQ(director.view()->frameSize(), (eng::Size{600, 300}));
        EXPECT_EQ(renderer.frameWidth(), 600);
        EXPECT_EQ(renderer.frameHeight(), 300);
        touches.clear();
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.x = 150;  // a quarter across
        event.button.y = 75;   // a quarter down
        SDL_PushEvent(&event);
        window->pumpEvents(&hooks);
        director.stepFrame();
        ASSERT_EQ(touches.size(), 1u);
        // The axes scale separately: x = 150 * 960 / 600 = 240, and y = 640 - 75 * 640 / 300 =
        // 480. Only a press was pushed, hence one touch.
        EXPECT_FLOAT_EQ(touches[0].x, 240.0f);
        EXPECT_FLOAT_EQ(touches[0].y, 480.0f);

        SDL_Event close{};
        close.type = SDL_QUIT;
        SDL_PushEvent(&close);
        window->pumpEvents(&hooks);
        EXPECT_TRUE(window->closeRequested());
        // Reset while the renderer handed over by address, and the lists the listeners capture by
        // reference, still exist.
        eng::Director::reset();
    }
    window.reset();
}

// The program in a window: a scripted run draws into it and shoots it at the window's size.
TEST_F(WindowTest, HostRunsAScriptInAWindow) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("window_host." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    app::Options options;
    options.demo = true;
    options.screenWidth = 640;
    options.screenHeight = 400;
    options.dataDir = (folder / "data").string();
    options.scriptPath = (folder / "run.script").string();
    std::string shot = (folder / "shot.png").string();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the host reads it. It has no quit line: the run must end by itself with 0.
    std::ofstream(options.scriptPath) << "frames 3\ntapnode demo/target\nshot " << shot << "\n";
    EXPECT_EQ(app::Host(options).run(), 0);

    std::ifstream png(shot, std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    ASSERT_TRUE(png.good());
    // A PNG stores its width big-endian in bytes 16 to 19 and its height in 20 to 23. The low two
    // bytes are enough here: 640 is 2 * 256 + 128, and 400 is 1 * 256 + 144.
    EXPECT_EQ((header[18] << 8) | header[19], 640);
    EXPECT_EQ((header[22] << 8) | header[23], 400);
    std::filesystem::remove_all(folder);
}

// What the desktop sees of the window: its class is the menu entry's ID, so a dock links the
// two, and it carries the entry's icon. F11 and Alt+Enter switch to the whole screen and back;
// Enter alone does not.
TEST_F(WindowTest, TheWindowCarriesTheEntrysClassAndIconAndGoesFullScreen) {
    if (!onPath("xprop"))
        GTEST_SKIP() << "xprop is not installed";
    const char* savedClass = std::getenv("SDL_VIDEO_X11_WMCLASS");
    // Copied before the variable is unset, as the pointer from getenv may not survive that.
    // Unsetting it keeps a user's own class from standing in for the one the program chooses.
    const std::optional<std::string> userClass =
        savedClass ? std::optional<std::string>(savedClass) : std::nullopt;
    ::unsetenv("SDL_VIDEO_X11_WMCLASS");
    eng::Director::reset();
    eng::Director& director = eng::Director::instance();
    director.setView(std::make_unique<eng::View>("window", eng::Size{480, 320}));
    std::string reason;
    auto window = app::WindowView::open("quillmarr-class-test", 480, 320,
                                        director.view()->surfaceAttributes(), &reason);
    ASSERT_TRUE(window) << reason;
    window->pumpEvents(nullptr);
    EXPECT_EQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), nullptr) << "left for the link opener";

    const unsigned long id = x11WindowId(window->sdlWindow());
    ASSERT_NE(id, 0u) << "an X11 window";
    const std::string command = "xprop -id " + std::to_string(id) + " WM_CLASS _NET_WM_ICON";
    std::string said;
    if (FILE* xprop = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got = 0;
        // xprop draws the icon as text, which can be long, so reading stops once 64 KiB or more is
        // held. WM_CLASS is asked for first to come ahead of it.
        while ((got = std::fread(buffer, 1, sizeof buffer, xprop)) > 0 && said.size() < 65536)
            said.append(buffer, got);
        ::pclose(xprop);
    }
    EXPECT_NE(said.find(R"(WM_CLASS(STRING) = "net.tavvik.Quillmarr", "net.tavvik.Quillmarr")"),
              std::string::npos)
        << said.substr(0, 300);
    EXPECT_NE(said.find("_NET_WM_ICON(CARDINAL) = 	Icon (64 x 64)"), std::string::npos)
        << said.substr(0, 300);

    // Pumps at once after each key, so the full-screen state can be checked straight after the
    // call.
    auto press = [&](SDL_Keycode key, Uint16 modifiers) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        event.key.keysym.mod = modifiers;
        SDL_PushEvent(&event);
        window->pumpEvents(nullptr);
    };
    EXPECT_FALSE(window->isFullscreen());
    press(SDLK_F11, KMOD_NONE);
    EXPECT_TRUE(window->isFullscreen());
    press(SDLK_F11, KMOD_NONE);
    EXPECT_FALSE(window->isFullscreen());
    press(SDLK_RETURN, KMOD_NONE);
    EXPECT_FALSE(window->isFullscreen());
    // Either Alt with either Enter key toggles: the left Alt and the main Enter go in, the right
    // Alt and the keypad's come out.
    press(SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(window->isFullscreen());
    press(SDLK_KP_ENTER, KMOD_RALT);
    EXPECT_FALSE(window->isFullscreen());
    window.reset();
    eng::Director::reset();
    if (userClass)
        ::setenv("SDL_VIDEO_X11_WMCLASS", userClass->c_str(), 1);
}

}  // namespace
