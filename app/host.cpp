#include "host.h"

#include <SDL.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "ad_view.h"
#include "autoplay.h"
#include "eng/audio.h"
#include "eng/background_work.h"
#include "eng/capture.h"
#include "eng/director.h"
#include "eng/event_sink.h"
#include "eng/file_utils.h"
#include "eng/folder_lock.h"
#include "eng/gl_context.h"
#include "eng/log.h"
#include "eng/platform.h"
#include "eng/renderer.h"
#include "eng/scene.h"
#include "event_log_writer.h"
#include "frame_times.h"
#include "notice.h"
#include "run_start.h"
#include "script.h"
#include "script_runner.h"
#include "sdl_mixer_audio.h"
#include "window_view.h"

namespace app {

namespace {

// The signal that asked the run to stop (Ctrl-C, a kill), 0 while none has. The run then ends
// after the current frame like any other end, with the `exit` event and status 128 + signal.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) {
    stopSignal = signal;
}

// The engine reads a relative name as one inside the asset tree, so a relative folder given on
// the command line would send the photo screen's picture to the wrong place; every folder is
// fixed against the working folder once, before anything reads it.
std::string absoluteFolder(const std::string& folder) {
    if (folder.empty())
        return folder;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    if (error)
        return folder;
    absolute = absolute.lexically_normal();
    if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute.string();
}

// Why `folder` cannot be the run's writable folder or gallery, after creating it if missing:
// the system's reason, or "" when it can.
std::string folderProblem(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return error.message();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return "";
}

// A folder of its own under the system's temporary folder, for a demo told no other place.
std::string makeScratchFolder(std::string* problem) {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    std::string pattern = (base / "quillmarr-demo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        *problem = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
        return "";
    }
    return pattern;
}

// Paces frames to the wall clock at the director's interval. A frame that runs late does not
// make the next ones hurry: the schedule restarts from now.
class FramePacer {
  public:
    void wait(double interval) {
        using Clock = std::chrono::steady_clock;
        auto step =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        Clock::time_point now = Clock::now();
        if (next_ == Clock::time_point{} || now > next_ + step)
            next_ = now;
        next_ += step;
        std::this_thread::sleep_until(next_);
    }

  private:
    std::chrono::steady_clock::time_point next_{};
};

}  // namespace

Host::Host(Options options) : options_(std::move(options)) {}

Host::~Host() {
    shutDown();
}

bool Host::hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

std::string Host::defaultAssetRoot() {
    std::string installed = eng::besideExecutable(QM_INSTALLED_ASSETS);
    if (!installed.empty())
        return installed;
#ifdef QM_ASSET_DIR
    std::error_code error;
    if (std::filesystem::is_directory(QM_ASSET_DIR, error))
        return QM_ASSET_DIR;
#endif
    return "";
}

bool Host::isAssetTree(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path root(folder);
    return std::filesystem::is_directory(root / "misc", error) &&
           std::filesystem::is_directory(root / "scenes", error);
}

eng::GLContext* Host::context() const {
    if (window_)
        return window_.get();
    return headless_.get();
}

int Host::run() {
    stopSignal = 0;
    auto previousInterrupt = std::signal(SIGINT, requestStop);
    auto previousTerminate = std::signal(SIGTERM, requestStop);
    // The game's diagnostic lines are for the event log; the console is its user's.
    const bool logWasOnConsole = eng::logOnConsole();
    eng::setLogOnConsole(options_.verbose);
    int status = runToEnd();
    eng::setLogOnConsole(logWasOnConsole);
    std::signal(SIGINT, previousInterrupt);
    std::signal(SIGTERM, previousTerminate);
    return status;
}

bool Host::chooseFolders() {
    for (std::string* folder : {&options_.dataDir, &options_.galleryDir, &options_.shotsDir}) {
        *folder = absoluteFolder(*folder);
    }
    // The demo keeps away from the player's own settings and pictures.
    bool scratch = false;
    if (options_.autoplay && (options_.dataDir.empty() || options_.galleryDir.empty())) {
        std::string problem;
        const std::string folder = makeScratchFolder(&problem);
        if (folder.empty()) {
            std::fprintf(stderr, "quillmarr: the demo's scratch folder: %s\n", problem.c_str());
            return false;
        }
        scratch = true;
        if (options_.dataDir.empty())
            options_.dataDir = folder + "/data";
        if (options_.galleryDir.empty())
            options_.galleryDir = folder + "/photos";
    }
    const bool dataDirGiven = !options_.dataDir.empty();
    if (!dataDirGiven)
        options_.dataDir = defaultDataDir();
    if (std::string problem = folderProblem(options_.dataDir); !problem.empty()) {
        if (dataDirGiven) {
            std::fprintf(stderr, "quillmarr: --data-dir %s: %s\n", options_.dataDir.c_str(),
                         problem.c_str());
            return false;
        }
        std::fprintf(stderr,
                     "quillmarr: the data folder %s: %s; settings and photos are not kept "
                     "(--data-dir DIR chooses another)\n",
                     options_.dataDir.c_str(), problem.c_str());
    }
    if (!options_.galleryDir.empty()) {
        if (std::string problem = folderProblem(options_.galleryDir); !problem.empty()) {
            std::fprintf(stderr, "quillmarr: --gallery %s: %s\n", options_.galleryDir.c_str(),
                         problem.c_str());
            return false;
        }
    }
    if (options_.autoplay && !options_.demo) {
        DemoOutput output{options_.shotsDir, options_.galleryDir, options_.dataDir,
                          options_.eventsPath == "-" ? "standard output" : options_.eventsPath,
                          scratch};
        // The event log on standard output keeps it to itself.
        progress_.emplace(options_.eventsPath == "-" ? stderr : stdout, std::move(output),
                          options_.plays);
    }
    return true;
}

int Host::runToEnd() {
    if (!options_.assetsDir.empty() && !isAssetTree(options_.assetsDir)) {
        std::fprintf(stderr,
                     "quillmarr: --assets %s is not an asset tree (one holds the folders misc/ and "
                     "scenes/)\n",
                     options_.assetsDir.c_str());
        return 2;
    }
    if (!chooseFolders())
        return 2;
    if (!shotsFolderUsable())
        return 2;
    std::optional<Script> script;
    if (!loadRunScript(options_, script) || !openRunEventLog(options_, eventLog_))
        return 2;
    if (options_.autoplay && !options_.demo && !options_.shotsDir.empty())
        contactSheet_.emplace();

    if (!options_.frameTimesPath.empty()) {
        std::string error;
        frameTimes_ = FrameTimes::open(options_.frameTimesPath, &error);
        if (!frameTimes_) {
            std::fprintf(stderr, "quillmarr: %s\n", error.c_str());
            return 2;
        }
    }

    int status = start();
    if (status == 0) {
        if (script && options_.autoplay && options_.plays > 1) {
            // Parsed whole above, so a fault in any play shows before the run; played one play
            // at a time, so that the steps held do not grow with the plays.
            script.reset();
            status = runPlays();
        } else if (script)
            status = runScript(*script);
        else if (window_)
            status = runWindow();
        else
            status = runHeadless();
    }
    // The last frame's reports (a capture, a settings write) belong to the run.
    eng::BackgroundWork::settle();
    if (contactSheet_ && !contactSheet_->empty())
        contactSheet_->write(
            (std::filesystem::path(options_.shotsDir) / "contact-sheet.png").string());
    eng::EventSink::emit("exit", {{"status", status}});
    // Whatever the shut-down logs comes after the end of the run: `exit` stays the last line.
    eventLog_.reset();
    shutDown();
    if (progress_) {
        progress_->finish(status);
        progress_.reset();
    }
    return status;
}

int Host::start() {
    eng::tuneHeap();
    eng::FileUtils& files = eng::FileUtils::instance();
    files.setWritablePath(options_.dataDir);
    if (!lockDataFolder(files.writablePath()))
        return 1;
    std::string assets = options_.assetsDir.empty() ? defaultAssetRoot() : options_.assetsDir;
    if (assets.empty())
        notice("host: no asset tree found; pass --assets DIR");
    application_ = launchGame(options_, assets);
    eng::Director& director = eng::Director::instance();
    if (!openSurface())
        return 1;
    openAudio();

    bool scripted = !options_.scriptPath.empty() || (options_.autoplay && !options_.demo);
    // Simulated time stands still while a transfer is in flight, so a run replays to the same
    // frames; a paced run keeps the wall's pace.
    director.setSettlesTransfers(scripted || (!window_ && options_.autoplay));
    // Links open in a browser only when someone is looking at the game.
    eng::setURLOpenerEnabled(window_ != nullptr && !scripted);
    // A window shows every frame; elsewhere a frame is drawn only when its pixels are needed.
    director.setDrawEveryFrame(window_ != nullptr || options_.drawEveryFrame);

    if (!application_.delegate->didFinishLaunching()) {
        notice("host: the application did not finish launching");
        return 1;
    }
    if (renderer_ && director.view() != nullptr) {
        renderer_->setDesignSize(director.view()->designResolution());
    }
    return 0;
}

bool Host::openSurface() {
    eng::Director& director = eng::Director::instance();
    const bool driven = !options_.scriptPath.empty() || options_.autoplay;
    if (!options_.headless && hasDisplay()) {
        std::string reason;
        window_ = WindowView::open("Quillmarr", options_.screenWidth, options_.screenHeight,
                                   director.view()->surfaceAttributes(), &reason);
        if (!window_) {
            if (!driven) {
                notice("host: no window could be opened: " + reason +
                       "; headless, without --script or --autoplay, nothing would be seen");
                return false;
            }
            notice("host: no window could be opened: " + reason + "; running headless");
        }
    }
    if (!window_ && !driven) {
        // Over ssh this would look like a hang: three log lines, then nothing, for ever.
        notice(std::string(options_.headless ? "host: headless (--headless)"
                                             : "host: no display (neither DISPLAY nor "
                                               "WAYLAND_DISPLAY is set)") +
               ": the game runs with nothing on screen and no one to touch it until Ctrl-C "
               "stops it; --autoplay --shots DIR lets it play itself into pictures instead");
    }
    if (window_) {
        director.view()->setFrameSize(window_->windowSize());
    } else {
        headless_ = eng::HeadlessGLContext::create(options_.screenWidth, options_.screenHeight);
        if (!headless_)
            notice("host: no OpenGL ES context; nothing is drawn in this run");
    }
    eng::GLContext* surface = context();
    if (surface == nullptr)
        return true;
    renderer_ = std::make_unique<eng::Renderer>();
    renderer_->setFrameTarget(surface->framebuffer(), surface->width(), surface->height());
    director.setRenderer(renderer_.get());
    return true;
}

void Host::openAudio() {
    if (!window_)
        return;
    std::string reason;
    std::unique_ptr<SdlMixerAudio> audio = SdlMixerAudio::open(&reason);
    if (!audio) {
        notice("audio: no audio device (" + reason + "); sounds are not played");
        return;
    }
    eng::AudioEngine::instance().setBackend(std::move(audio));
    sdlAudio_ = true;
}

void Host::stepFrame() {
    eng::Director& director = eng::Director::instance();
    if (stopSignal != 0) {
        director.end(128 + stopSignal);
        return;
    }
    if (frameTimes_)
        frameTimes_->begin(renderer_.get());
    if (window_) {
        // A link handed to the desktop's opener leaves no zombie behind it.
        eng::reapFinishedURLOpeners();
        window_->pumpEvents(application_.delegate.get());
        if (window_->closeRequested()) {
            director.end(0);
            return;
        }
    }
    director.stepFrame();
    if (frameTimes_)
        frameTimes_->afterStep(renderer_.get());
    if (window_ && director.isAnimating()) {
        if (renderer_)
            AdView::drawOver(*renderer_);
        window_->present();
    }
    if (frameTimes_)
        frameTimes_->end(director.frameIndex());
}

bool Host::writeShot(const std::string& file, std::string* error) {
    eng::GLContext* surface = context();
    if (!renderer_ || surface == nullptr || !surface->makeCurrent()) {
        *error = "this run has no drawing surface: no shot";
        return false;
    }
    // Drawn straight through the renderer, not the director, so a shot changes nothing of the
    // run: no deferred work of the frame runs early.
    eng::Director& director = eng::Director::instance();
    renderer_->renderFrame(director.shownScene(), director.fadeDarkness());
    std::vector<uint8_t> pixels = renderer_->readFrame();
    if (!eng::writePng(file, renderer_->frameWidth(), renderer_->frameHeight(), pixels.data())) {
        *error = "cannot write the shot " + file;
        return false;
    }
    if (progress_)
        progress_->shotWritten();
    if (contactSheet_) {
        contactSheet_->add(std::filesystem::path(file).stem().string(), renderer_->frameWidth(),
                           renderer_->frameHeight(), pixels);
    }
    return true;
}

bool Host::shotsFolderUsable() const {
    if (!options_.autoplay || options_.demo || options_.shotsDir.empty())
        return true;
    const std::string problem = folderProblem(options_.shotsDir);
    if (!problem.empty())
        std::fprintf(stderr, "quillmarr: --shots %s: %s\n", options_.shotsDir.c_str(),
                     problem.c_str());
    return problem.empty();
}

int Host::runScript(const Script& script) {
    ScriptContext context;
    // The demo in a window plays at the game's pace, so it can be watched.
    auto pacer = std::make_shared<FramePacer>();
    bool paced = window_ && options_.scriptPath.empty();
    context.stepFrame = [this, pacer, paced] {
        stepFrame();
        if (paced)
            pacer->wait(eng::Director::instance().animationInterval());
    };
    context.hooks = application_.delegate.get();
    context.java = application_.java.get();
    context.shot = [this](const std::string& file, std::string* error) {
        return writeShot(file, error);
    };
    ScriptOutcome outcome = ScriptRunner(script, std::move(context)).run();
    if (outcome.error) {
        std::fprintf(stderr, "quillmarr: %s\n", script.describe(*outcome.error).c_str());
    }
    return outcome.status;
}

int Host::runPlays() {
    for (int play = 0; play < options_.plays; ++play) {
        const AutoplayPlay steps = autoplayPlay(options_.shotsDir, play, options_.plays);
        ScriptError error;
        std::optional<Script> script =
            Script::parse(steps.text, "autoplay", &error, steps.firstLine);
        if (!script) {
            std::fprintf(stderr, "quillmarr: %s\n", Script::describe("autoplay", error).c_str());
            return 2;
        }
        const int status = runScript(*script);
        if (status != 0 || eng::Director::instance().hasEnded())
            return status;
    }
    return 0;
}

int Host::runWindow() {
    eng::Director& director = eng::Director::instance();
    FramePacer pacer;
    while (!director.hasEnded()) {
        stepFrame();
        pacer.wait(director.animationInterval());
    }
    return director.exitStatus();
}

int Host::runHeadless() {
    eng::Director& director = eng::Director::instance();
    // An autoplay run is watched by no one, so it runs as fast as it can; a bare headless run is
    // a device without a screen and keeps the device's pace.
    FramePacer pacer;
    while (!director.hasEnded()) {
        stepFrame();
        if (!options_.autoplay)
            pacer.wait(director.animationInterval());
    }
    return director.exitStatus();
}

// A second copy in the same folder stops before it writes anything there. A folder that cannot
// be locked at all (read-only, say) is no other copy's: the run goes on, and its writes fail
// with their own diagnostics.
bool Host::lockDataFolder(const std::string& folder) {
    std::string holder;
    std::string problem;
    switch (eng::FolderLock::acquire(folder, dataFolderLock_, &holder, &problem)) {
        case eng::FolderLock::Outcome::Locked:
            return true;
        case eng::FolderLock::Outcome::HeldByAnother:
            notice("quillmarr: the data folder " + folder +
                   " is in use by another copy of the game" +
                   (holder.empty() ? "" : " (process " + holder + ")") + "; this one stops");
            return false;
        case eng::FolderLock::Outcome::Unavailable:
            notice("quillmarr: " + problem +
                   "; another copy in the same data folder would not be noticed");
            return true;
    }
    return true;
}

void Host::shutDown() {
    // The scene goes before the renderer and the renderer before its context: textures and
    // programs are freed in the context they were made in.
    eng::GLContext* surface = context();
    if (surface != nullptr)
        surface->makeCurrent();
    eng::Director::reset();
    renderer_.reset();
    headless_.reset();
    window_.reset();
    if (sdlAudio_) {
        eng::AudioEngine::instance().setBackend(nullptr);
        sdlAudio_ = false;
    }
    application_ = {};
    eventLog_.reset();
    frameTimes_.reset();
    dataFolderLock_.reset();
    SDL_Quit();
}

}  // namespace app
