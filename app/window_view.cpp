/*
 * Opens an SDL window with an OpenGL ES 2 context, turns SDL's events into engine touches, keys
 * and lifecycle hooks, and swaps finished frames. open() builds the object step by step, and when
 * a later step fails the destructor undoes the earlier ones. Events enter through pumpEvents(),
 * which drains the queue, or waitForEvent(), which takes one at most; both hand them to handle(),
 * which keeps the close, minimised and finger state. Two units of size are in play: window
 * coordinates for input and the view, drawable pixels for the renderer.
 */
#include "window_view.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ad_view.h"
#include "app_hooks.h"
#include "eng/event_dispatcher.h"
#include "eng/file_utils.h"
#include "eng/log.h"
#include "eng/renderer.h"
#include "eng/texture.h"

namespace app {

namespace {

// Needs the video subsystem running, and must come before SDL_CreateWindow, because SDL chooses
// the window's pixel format from these values. The bit sizes are minimums, so the context may have
// more.
void setContextAttributes(const eng::View::SurfaceAttributes& a) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alpha);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depth);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencil);
}

// The position stays in window coordinates, the unit applySize() gives the view as its frame size.
void queueTouch(eng::TouchPhase phase, int x, int y) {
    eng::Director::instance().eventDispatcher().queueTouch(
        phase, WindowView::kMouseTouchId, {static_cast<float>(x), static_cast<float>(y)});
}

// The display the environment names, as the user would recognise it.
std::string displayName() {
    // With DISPLAY ":0" and WAYLAND_DISPLAY "wayland-0" this gives "DISPLAY=:0 or
    // WAYLAND_DISPLAY=wayland-0". A variable set to nothing counts as unset.
    std::string names;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        if (!names.empty())
            names += " or ";
        names += std::string(variable) + "=" + value;
    }
    return names.empty() ? "(none named)" : names;
}

// The menu entry's icon: the one installed beside the program, else the one this build drew.
std::string iconFile() {
    std::string installed = eng::besideExecutable(QM_INSTALLED_ICON);
    if (!installed.empty())
        return installed;
    return QM_BUILD_ICON;
}

// The title bar and the task switcher show the menu entry's icon; without one they show none.
void setIcon(SDL_Window* window) {
    const std::string file = iconFile();
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    eng::Texture::Pixels icon;
    std::string error;
    // A file that cannot be opened also ends up as empty bytes, so it takes this path without
    // reaching the decoder, and the log line then has no error text. The window opens either way.
    if (bytes.empty() || !eng::Texture::decodePng(bytes.data(), bytes.size(), &icon, &error)) {
        eng::log("window: no icon from " + file + (error.empty() ? "" : ": " + error));
        return;
    }
    // The window system wants straight alpha; the decoder gives premultiplied colour.
    for (size_t at = 0; at + 3 < icon.rgba.size(); at += 4) {
        // Dividing by alpha undoes the premultiplication: a stored 64 at alpha 128 becomes 64 *
        // 255 / 128 = 127. Alpha 0 is skipped to avoid dividing by zero, and the clamp keeps a
        // colour larger than its alpha from wrapping in the byte.
        const unsigned alpha = icon.rgba[at + 3];
        for (size_t channel = 0; channel < 3 && alpha != 0; ++channel)
            icon.rgba[at + channel] =
                uint8_t(std::min(255u, icon.rgba[at + channel] * 255u / alpha));
    }
    // The surface borrows the pixels of `icon` instead of copying them, so it must be freed before
    // `icon` goes out of scope. RGBA32 means the byte order R, G, B, A on either endianness.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon.rgba.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr)
        return;
    // SDL keeps its own copy of the icon, so the surface can go right after.
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// An environment variable set for as long as the window is being opened, unless it was set
// already; the programs the game starts later (the link opener) do not inherit it.
class VariableWhileOpening {
  public:
    VariableWhileOpening(const char* name, const char* value) : name_(name) {
        // True only when this object added the variable, so the destructor never removes one that
        // came from outside.
        set_ = std::getenv(name) == nullptr && ::setenv(name, value, 0) == 0;
    }
    ~VariableWhileOpening() {
        if (set_)
            ::unsetenv(name_);
    }
    VariableWhileOpening(const VariableWhileOpening&) = delete;
    VariableWhileOpening& operator=(const VariableWhileOpening&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; open() passes literals.
    const char* name_;
    bool set_ = false;
};

// KMOD_ALT covers the left and the right Alt key; Enter without it is not a match.
bool isFullscreenKey(const SDL_Keysym& key) {
    const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

}  // namespace

std::unique_ptr<WindowView> WindowView::open(const std::string& title, int width, int height,
                                             const eng::View::SurfaceAttributes& attributes,
                                             std::string* reason) {
    // Only a driver that shows a window will do: SDL would otherwise fall back to its offscreen
    // driver when the display cannot be opened, and the game would run where no one sees it. An
    // SDL_VIDEODRIVER set in the environment still wins.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    // The window's class (X11) and app id (Wayland) are the menu entry's ID, so a dock puts the
    // window under the entry's icon. SDL reads them from the environment; one set there wins.
    const VariableWhileOpening x11Class("SDL_VIDEO_X11_WMCLASS", kWindowClass);
    // Both objects are named so that they last until open() returns. An unnamed temporary would
    // unset its variable at the end of its own statement, before SDL starts.
    const VariableWhileOpening waylandId("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass);
    // No WindowView exists yet, so a failure here does not run the destructor's SDL_QuitSubSystem,
    // which has to pair with a successful start.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (reason)
            *reason = "cannot open the display " + displayName() + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    setContextAttributes(attributes);
    // From here on an early return destroys `view`, which releases whatever has been created so
    // far. The error text is copied into `reason` before that teardown.
    std::unique_ptr<WindowView> view(new WindowView());
    view->window_ = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (view->window_ == nullptr) {
        if (reason)
            *reason = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    setIcon(view->window_);
    // SDL leaves a new context current on the calling thread; the swap interval set below applies
    // to the current context.
    view->context_ = SDL_GL_CreateContext(view->window_);
    if (view->context_ == nullptr) {
        if (reason)
            *reason = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    // Frames are paced by the host at the director's interval, not by the display's refresh.
    SDL_GL_SetSwapInterval(0);
    return view;
}

// Runs for half-built objects from open() too, hence the null checks. The context goes before its
// window, and the subsystem last.
WindowView::~WindowView() {
    if (context_ != nullptr)
        SDL_GL_DeleteContext(context_);
    if (window_ != nullptr)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowView::makeCurrent() {
    return SDL_GL_MakeCurrent(window_, context_) == 0;
}

int WindowView::width() const {
    int w = 0;
    SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
}

int WindowView::height() const {
    int h = 0;
    SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
}

// On a screen of double density a 960x640 window gives 960x640 here, while width() and height()
// give 1920 and 1280.
eng::Size WindowView::windowSize() const {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// The view gets window coordinates, so touches map straight onto it, and the renderer gets pixels.
// Either may still be absent when a size event arrives, and is then skipped.
void WindowView::applySize() {
    eng::Director& director = eng::Director::instance();
    if (director.view() != nullptr)
        director.view()->setFrameSize(windowSize());
    if (director.renderer() != nullptr)
        director.renderer()->setFrameTarget(0, width(), height());
}

void WindowView::pumpEvents(AppHooks* hooks) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle(event, hooks);
}

// Handles one event at most; others stay queued for the next call or for pumpEvents().
void WindowView::waitForEvent(int milliseconds, AppHooks* hooks) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds))
        handle(event, hooks);
}

// While `fingerDown_` is set, a Began has been queued without its Ended or Cancelled, so the
// engine gets whole touch sequences. State is updated even when `hooks` is null.
void WindowView::handle(const SDL_Event& event, AppHooks* hooks) {
    switch (event.type) {
        case SDL_QUIT:
            closeRequested_ = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested_ = true;
                    break;
                // SDL sends this for every change of size, including those the program asks for,
                // so toggleFullscreen() needs no resize code of its own.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    applySize();
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // A repeated minimise event must not call the background hook twice.
                    if (minimised_)
                        break;
                    minimised_ = true;
                    // The touch is cancelled before the background hook runs, at the last known
                    // position since this event carries none. Clearing the flag makes the later
                    // button release a no-op.
                    if (fingerDown_) {
                        fingerDown_ = false;
                        queueTouch(eng::TouchPhase::Cancelled, fingerX_, fingerY_);
                    }
                    if (hooks != nullptr)
                        sendToBackground(*hooks);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    // Un-maximising restores too; only coming back from minimised is foreground.
                    if (!minimised_)
                        break;
                    minimised_ = false;
                    if (hooks != nullptr)
                        bringToForeground(*hooks);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || fingerDown_)
                break;
            // A press the ad takes leaves `fingerDown_` false, so the moves and the release that
            // follow do not reach the engine either.
            if (AdView::takePress(
                    {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}))
                break;
            fingerDown_ = true;
            fingerX_ = event.button.x;
            fingerY_ = event.button.y;
            queueTouch(eng::TouchPhase::Began, fingerX_, fingerY_);
            break;
        case SDL_MOUSEMOTION:
            // Moving the mouse with no button held is not a touch.
            if (!fingerDown_)
                break;
            fingerX_ = event.motion.x;
            fingerY_ = event.motion.y;
            queueTouch(eng::TouchPhase::Moved, fingerX_, fingerY_);
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !fingerDown_)
                break;
            fingerDown_ = false;
            queueTouch(eng::TouchPhase::Ended, event.button.x, event.button.y);
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped, so holding a key toggles full screen or queues a back key
            // just once.
            if (event.key.repeat != 0)
                break;
            if (isFullscreenKey(event.key.keysym)) {
                toggleFullscreen();
            } else if (event.key.keysym.sym == SDLK_ESCAPE ||
                       event.key.keysym.sym == SDLK_AC_BACK) {
                eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBack);
            } else if (event.key.keysym.sym == SDLK_BACKSPACE) {
                eng::Director::instance().eventDispatcher().queueKey(eng::kKeyBackAlternative);
            }
            break;
        default:
            break;
    }
}

void WindowView::toggleFullscreen() {
    const bool full = isFullscreen();
    // The desktop mode keeps the display's resolution. On failure the window stays as it was and
    // only the log tells.
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        eng::log(std::string("window: cannot change to ") + (full ? "a window" : "full screen") +
                 ": " + SDL_GetError());
    }
}

bool WindowView::isFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain fullscreen bit, so this test is true for
    // either kind of full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void WindowView::present() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace app
