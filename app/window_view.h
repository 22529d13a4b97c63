#pragma once
// The desktop window: SDL2 with an OpenGL ES 2 context. The design area is stretched over the
// whole window (exact fit), and a resize updates the director's view and the renderer's frame.
// The mouse is the finger (one touch id), Esc is the device's back key (6) and Backspace key 7;
// minimising and restoring are the background and foreground hooks; closing the window ends
// the main loop.

#include <SDL.h>

#include <memory>
#include <string>

#include "eng/director.h"
#include "eng/gl_context.h"

namespace app {

class AppHooks;

class WindowView final : public eng::GLContext {
  public:
    // The touch id of the mouse.
    static constexpr int kMouseTouchId = 0;
    // The window's class and app id: the desktop entry's ID.
    static constexpr const char* kWindowClass = QM_APP_ID;

    // Null, with `reason` saying why, when no window with such a context can be opened.
    static std::unique_ptr<WindowView> open(const std::string& title, int width, int height,
                                            const eng::View::SurfaceAttributes& attributes,
                                            std::string* reason);
    ~WindowView() override;

    bool makeCurrent() override;
    uint32_t framebuffer() const override { return 0; }
    // The drawable in pixels (larger than the window on a high-density screen).
    int width() const override;
    int height() const override;
    // The window in the coordinates mouse events come in: the view's frame size.
    eng::Size windowSize() const;

    // Handles every pending window event. Touches and keys are queued on the director's event
    // dispatcher; `hooks` (may be null) hear minimise and restore.
    void pumpEvents(AppHooks* hooks);
    bool closeRequested() const { return closeRequested_; }
    bool isMinimised() const { return minimised_; }
    // F11 and Alt+Enter switch between the window and the whole screen.
    void toggleFullscreen();
    bool isFullscreen() const;
    SDL_Window* sdlWindow() const { return window_; }
    // Shows the frame just drawn.
    void present();
    // Waits at most `milliseconds` for a window event and handles it (used while minimised).
    void waitForEvent(int milliseconds, AppHooks* hooks);

  private:
    WindowView() = default;
    void handle(const SDL_Event& event, AppHooks* hooks);
    // Carries a new window size into the director's view and the renderer's frame.
    void applySize();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool closeRequested_ = false;
    bool minimised_ = false;
    bool fingerDown_ = false;
    int fingerX_ = 0;  // where the finger was last, for a cancel
    int fingerY_ = 0;
};

}  // namespace app
