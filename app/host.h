#pragma once
// The quillmarr program around the game: views, audio, the event log, the script runner and the
// main loop. Start-up order:
//   folders made absolute, the demo's scratch folders, the writable folder and gallery checked ->
//   script parsed (a bad script fails before anything starts) -> event log opened ->
//   writable folder, asset root and seed -> view -> application created ->
//   surface attributes -> window or headless surface -> renderer -> audio ->
//   launch finished -> main loop (script, window or headless) -> `exit` event.
// The wall clock is read here and only here: a window, and a headless run that nothing drives,
// are paced to it. A script run never waits for it.

#include <memory>
#include <optional>
#include <string>

#include "contact_sheet.h"
#include "demo_progress.h"
#include "eng/folder_lock.h"
#include "game_entry.h"
#include "options.h"

namespace eng {
class GLContext;
class HeadlessGLContext;
class Renderer;
}  // namespace eng

namespace app {

class EventLogWriter;
class FrameTimes;
class Script;
class WindowView;

class Host {
  public:
    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The whole run; returns the process exit status. SIGINT and SIGTERM end it after the
    // current frame (status 128 + the signal), so the event log still ends with `exit`.
    int run();

    // Whether a window can be opened here: a display named by DISPLAY or WAYLAND_DISPLAY.
    static bool hasDisplay();
    // The asset tree a run without --assets reads.
    static std::string defaultAssetRoot();
    // Whether `folder` is the root of an asset tree: it holds the misc/ and scenes/ folders.
    static bool isAssetTree(const std::string& folder);

  private:
    int runToEnd();
    // Makes every folder of the run absolute, gives the demo scratch folders of its own where
    // none were given, and checks that the writable folder and gallery can be written; false,
    // with the reason on standard error, when a folder given cannot.
    bool chooseFolders();
    int start();
    // False when a window was wanted but could not be opened and a headless run would show
    // nothing (neither a script nor the demo): the run ends with status 1.
    bool openSurface();
    void openAudio();
    // The self-playing demo's script; none (and a message on stderr) when it cannot start.
    // The demo's --shots folder, when there is one, can be written (the reason on standard
    // error when not).
    bool shotsFolderUsable() const;
    int runScript(const Script& script);
    // The demo's --plays, one play's steps parsed and played after another.
    int runPlays();
    int runWindow();
    int runHeadless();
    // One frame: window events, the director's step, the window's present.
    void stepFrame();
    bool writeShot(const std::string& file, std::string* error);
    eng::GLContext* context() const;
    void shutDown();
    bool lockDataFolder(const std::string& folder);

    Options options_;
    std::unique_ptr<eng::FolderLock> dataFolderLock_;
    std::unique_ptr<EventLogWriter> eventLog_;
    std::unique_ptr<FrameTimes> frameTimes_;
    Application application_;
    std::unique_ptr<WindowView> window_;
    std::unique_ptr<eng::HeadlessGLContext> headless_;
    std::unique_ptr<eng::Renderer> renderer_;
    bool sdlAudio_ = false;
    // The demo's shots, gathered as they are taken, for the page written at its end.
    std::optional<ContactSheet> contactSheet_;
    std::optional<DemoProgress> progress_;
};

}  // namespace app
