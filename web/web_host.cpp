// The quillmarr program in a web page. The page turns its address's query into the command line
// (web/shell.html), so a page run takes the desktop's options: a script or the autoplay in
// simulated time, the event log (on standard output, which the page collects), the seed, the
// shots. The canvas is the window: the mouse and touch are the finger, Esc is the back key,
// a hidden page (or a phone held upright, which the page asks to turn) is the background,
// every frame is drawn and the demo plays at the game's pace. With --headless the page runs as
// a headless desktop run does: the demo as fast as it can, a frame drawn only when its pixels
// are needed (or every frame with --draw-every-frame). The browser owns the thread, so the game
// hands it back between frames (waiting for the browser's next frame, or a turn, through
// Asyncify): the page stays alive and takes input while the game runs.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "ad_view.h"
#include "app_hooks.h"
#include "autoplay.h"
#include "canvas_view.h"
#include "eng/audio.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/event_dispatcher.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "event_log_writer.h"
#include "game_entry.h"
#include "options.h"
#include "run_start.h"
#include "script.h"
#include "script_runner.h"
#include "web_audio.h"

// The browser's turn without a timer's delay, and the browser's next frame (library_quillmarr.js);
// the game resumes after them.
extern "C" void qm_browser_turn();
extern "C" void qm_next_frame();

namespace {

// Where the page keeps its folders: the writable one is stored in IndexedDB, the asset tree is
// the one packed with the page.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetDir = "/assets";

class WebHost {
  public:
    explicit WebHost(app::Options options) : options_(std::move(options)) {}

    int run() {
        if (options_.autoplay && !options_.demo && !options_.shotsDir.empty() &&
            !eng::createDirectories(options_.shotsDir)) {
            std::fprintf(stderr, "quillmarr: cannot create the shots folder %s\n",
                         options_.shotsDir.c_str());
            return 2;
        }
        std::optional<app::Script> script;
        if (!app::loadRunScript(options_, script) || !app::openRunEventLog(options_, eventLog_))
            return 2;
        scripted_ = script.has_value() || options_.autoplay;
        int status = start();
        if (status == 0) {
            status = script ? runScript(*script) : runPaced();
        }
        eng::EventSink::emit("exit", {{"status", status}});
        eventLog_.reset();
        persistData();
        return status;
    }

  private:
    int start() {
        eng::FileUtils& files = eng::FileUtils::instance();
        files.setWritablePath(options_.dataDir.empty() ? kDataDir : options_.dataDir);
        application_ =
            app::launchGame(options_, options_.assetsDir.empty() ? kAssetDir : options_.assetsDir);
        eng::Director& director = eng::Director::instance();

        // A played page fills the window with pixels; a scripted one keeps the --screen size,
        // so its frames and shots are those of the desktop run, stretched by the page.
        canvas_ = web::CanvasView::open(options_.screenWidth, options_.screenHeight,
                                        /*followWindow=*/!scripted_);
        if (canvas_) {
            director.view()->setFrameSize(eng::Size(static_cast<float>(canvas_->width()),
                                                    static_cast<float>(canvas_->height())));
            renderer_ = std::make_unique<eng::Renderer>();
            renderer_->setFrameTarget(canvas_->framebuffer(), canvas_->width(), canvas_->height());
            director.setRenderer(renderer_.get());
        } else {
            eng::log("host: no WebGL context; nothing is drawn in this run");
        }
        eng::AudioEngine::instance().setBackend(std::make_unique<web::WebAudio>());

        director.setSettlesTransfers(scripted_);
        eng::setURLOpenerEnabled(!scripted_);
        // As on the desktop: a window shows every frame, a headless run draws a frame only when
        // its pixels are needed.
        director.setDrawEveryFrame(!options_.headless || options_.drawEveryFrame);
        // The settings store and the captures live in the writable folder: each write is
        // carried into IndexedDB after its frame.
        settingsWatch_ = eng::EventSink::subscribe([this](const eng::Event& event) {
            if (event.name == "set" || event.name == "capture")
                dataChanged_ = true;
        });
        installInput();

        if (!application_.delegate->didFinishLaunching()) {
            eng::log("host: the application did not finish launching");
            return 1;
        }
        if (renderer_ && director.view() != nullptr)
            renderer_->setDesignSize(director.view()->designResolution());
        // A page opened in another tab, or on a phone held upright, starts away.
        updatePresence();
        return 0;
    }

    void installInput() {
        const char* canvas = web::CanvasView::kSelector;
        emscripten_set_mousedown_callback(canvas, this, true, &WebHost::onMouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                        &WebHost::onMouse);
        emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                          &WebHost::onMouse);
        emscripten_set_touchstart_callback(canvas, this, true, &WebHost::onTouch);
        emscripten_set_touchmove_callback(canvas, this, true, &WebHost::onTouch);
        emscripten_set_touchend_callback(canvas, this, true, &WebHost::onTouch);
        emscripten_set_touchcancel_callback(canvas, this, true, &WebHost::onTouch);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                        &WebHost::onKey);
        emscripten_set_visibilitychange_callback(this, true, &WebHost::onVisibility);
        emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true,
                                       &WebHost::onResize);
    }

    // A press, move or release at a point of the canvas element (CSS pixels): the finger.
    void finger(eng::TouchPhase phase, double cssX, double cssY) {
        if (!canvas_)
            return;
        const eng::Vec2 point = canvas_->toFramePixels(cssX, cssY);
        if (phase == eng::TouchPhase::Began) {
            // The page's sound may only start after the player's first gesture.
            web::WebAudio::resumeAfterGesture();
            if (app::AdView::takePress(point)) {
                swallowing_ = true;
                return;
            }
            swallowing_ = false;
            fingerDown_ = true;
        } else if (!fingerDown_ || swallowing_) {
            return;
        }
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Cancelled)
            fingerDown_ = false;
        eng::Director::instance().eventDispatcher().queueTouch(phase, app::ScriptRunner::kTouchId,
                                                               point);
    }

    static EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user) {
        auto* host = static_cast<WebHost*>(user);
        if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE)
            return EM_FALSE;
        eng::TouchPhase phase = eng::TouchPhase::Moved;
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
            phase = eng::TouchPhase::Began;
        else if (type == EMSCRIPTEN_EVENT_MOUSEUP)
            phase = eng::TouchPhase::Ended;
        host->finger(phase, event->targetX, event->targetY);
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
    }

    // The first finger on the canvas is the game's one touch; others are ignored.
    static EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
        auto* host = static_cast<WebHost*>(user);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (!touch.isChanged)
                continue;
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (host->fingerDown_)
                    continue;
                host->touchId_ = touch.identifier;
                host->finger(eng::TouchPhase::Began, touch.targetX, touch.targetY);
            } else if (touch.identifier == host->touchId_) {
                eng::TouchPhase phase = eng::TouchPhase::Moved;
                if (type == EMSCRIPTEN_EVENT_TOUCHEND)
                    phase = eng::TouchPhase::Ended;
                else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
                    phase = eng::TouchPhase::Cancelled;
                host->finger(phase, touch.targetX, touch.targetY);
            }
        }
        return EM_TRUE;
    }

    static EM_BOOL onKey(int, const EmscriptenKeyboardEvent* event, void*) {
        const std::string key = event->key;
        int code = 0;
        if (key == "Escape")
            code = eng::kKeyBack;
        else if (key == "Backspace")
            code = eng::kKeyBackAlternative;
        if (code == 0 || event->repeat)
            return EM_FALSE;
        eng::Director::instance().eventDispatcher().queueKey(code);
        return EM_TRUE;
    }

    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent*, void* user) {
        static_cast<WebHost*>(user)->updatePresence();
        return EM_FALSE;
    }

    // Turning the phone resizes the window.
    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
        static_cast<WebHost*>(user)->updatePresence();
        return EM_FALSE;
    }

    // The game is away, as a device's app in the background, while the page is hidden (another
    // tab, the screen off) and while a phone is held upright and the page asks to turn it
    // (Module.quillmarrAway, web/shell.html). Its sound stops meanwhile. A scripted run keeps
    // to its script.
    void updatePresence() {
        if (scripted_ || !application_.delegate)
            return;
        const bool away =
            EM_ASM_INT(
                { return Module.quillmarrAway ? Module.quillmarrAway() : document.hidden; }) != 0;
        if (away == away_)
            return;
        away_ = away;
        web::WebAudio::setAway(away);
        if (away)
            app::sendToBackground(*application_.delegate);
        else
            app::bringToForeground(*application_.delegate);
    }

    void stepFrame() {
        // Each frame's wall time, from its start to the next one's, for the page's figures.
        EM_ASM({
            if (Module.onFrameStart)
                Module.onFrameStart();
        });
        eng::Director& director = eng::Director::instance();
        if (canvas_ && canvas_->followsWindow() && canvas_->fitWindow()) {
            director.view()->setFrameSize(eng::Size(static_cast<float>(canvas_->width()),
                                                    static_cast<float>(canvas_->height())));
            renderer_->setFrameTarget(canvas_->framebuffer(), canvas_->width(), canvas_->height());
        }
        director.stepFrame();
        if (renderer_ && director.isAnimating())
            app::AdView::drawOver(*renderer_);
        if (dataChanged_)
            persistData();
        if (!firstFrameDrawn_ && renderer_) {
            firstFrameDrawn_ = true;
            EM_ASM({
                if (Module.onFirstFrame)
                    Module.onFirstFrame();
            });
        }
    }

    void persistData() {
        dataChanged_ = false;
        EM_ASM({
            if (Module.persistData)
                Module.persistData();
        });
    }

    bool writeShot(const std::string& file, std::string* error) {
        if (!renderer_) {
            *error = "this run has no drawing surface: no shot";
            return false;
        }
        eng::Director& director = eng::Director::instance();
        renderer_->renderFrame(director.runningScene(), director.fadeDarkness());
        std::vector<uint8_t> pixels = renderer_->readFrame();
        if (!eng::writePng(file, renderer_->frameWidth(), renderer_->frameHeight(),
                           pixels.data())) {
            *error = "cannot write the shot " + file;
            return false;
        }
        return true;
    }

    // Simulated time, as fast as the page lets it run: each frame gives the browser one turn.
    int runScript(const app::Script& script) {
        app::ScriptContext context;
        // The demo plays at the game's pace, so it can be watched, unless the page is headless.
        // Drawing every frame, the browser shows each one, as it does in play.
        const bool paced = options_.scriptPath.empty() && !options_.headless;
        const bool showEachFrame = options_.drawEveryFrame;
        context.stepFrame = [this, paced, showEachFrame] {
            stepFrame();
            if (paced)
                pace();
            else if (showEachFrame)
                qm_next_frame();
            else
                yieldNow();
        };
        context.hooks = application_.delegate.get();
        context.java = application_.java.get();
        context.shot = [this](const std::string& file, std::string* error) {
            return writeShot(file, error);
        };
        app::ScriptOutcome outcome = app::ScriptRunner(script, std::move(context)).run();
        if (outcome.error)
            std::fprintf(stderr, "quillmarr: %s\n", script.describe(*outcome.error).c_str());
        return outcome.status;
    }

    int runPaced() {
        eng::Director& director = eng::Director::instance();
        while (!director.hasEnded()) {
            stepFrame();
            pace();
        }
        return director.exitStatus();
    }

    // The game's pace: a frame every interval of the wall clock, in the first of the browser's
    // frames that is due (a quarter of an interval early is near enough: the browser's frames
    // come at its display's rate); a late frame does not make the next ones hurry.
    void pace() {
        const double interval = eng::Director::instance().animationInterval() * 1000.0;
        const double now = emscripten_get_now();
        if (nextFrameMs_ == 0.0 || now > nextFrameMs_ + interval)
            nextFrameMs_ = now;
        nextFrameMs_ += interval;
        do {
            qm_next_frame();
        } while (emscripten_get_now() < nextFrameMs_ - interval / 4);
        lastYieldMs_ = emscripten_get_now();
    }

    // As fast as it can: the browser gets its turn (to deliver input and network results)
    // every 20 ms of wall time rather than after every frame, since each turn costs the
    // unwinding and rewinding of the game's stack.
    void yieldNow() {
        constexpr double kTurnEveryMs = 20.0;
        if (emscripten_get_now() - lastYieldMs_ < kTurnEveryMs)
            return;
        qm_browser_turn();
        lastYieldMs_ = emscripten_get_now();
    }

    app::Options options_;
    std::unique_ptr<app::EventLogWriter> eventLog_;
    app::Application application_;
    std::unique_ptr<web::CanvasView> canvas_;
    std::unique_ptr<eng::Renderer> renderer_;
    bool scripted_ = false;
    bool dataChanged_ = false;
    bool firstFrameDrawn_ = false;
    double nextFrameMs_ = 0.0;
    double lastYieldMs_ = 0.0;
    int settingsWatch_ = 0;
    bool away_ = false;
    bool fingerDown_ = false;
    bool swallowing_ = false;
    int touchId_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
    app::CommandLine commandLine = app::parseCommandLine(argc, argv);
    int status = 0;
    switch (commandLine.action) {
        case app::CommandLine::Action::Help:
            std::fputs(app::helpText().c_str(), stdout);
            break;
        case app::CommandLine::Action::Version:
            std::fputs(app::versionText().c_str(), stdout);
            break;
        case app::CommandLine::Action::Error:
            std::fprintf(stderr, "quillmarr: %s\n", commandLine.error.c_str());
            status = 2;
            break;
        case app::CommandLine::Action::Run: {
            static WebHost host(std::move(commandLine.options));
            status = host.run();
            break;
        }
    }
    std::fflush(stdout);
    EM_ASM(
        {
            if (Module.onQuillmarrExit)
                Module.onQuillmarrExit($0);
        },
        status);
    return status;
}
