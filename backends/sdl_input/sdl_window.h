// SdlWindow: the game's window. A resizable SDL window with an OpenGL 3.3 core context made
// current on the calling thread, vsync when the driver allows it, F11 switching between the
// window and desktop fullscreen, and the focus the window has. Its drawable size (pixels) is
// what the app hands to the engine's screen (engine/ui/layout.h, ScaledScreen) whenever
// handle() reports a change.
//
// Closing the window leaves SDL's video running for the rest of the process (see the
// destructor), so a second window opens quickly and the display's libraries stay loaded.
//
// The window knows nothing of how frames are drawn: the app renders into the current context
// and calls swap(). Main thread only (SDL's video calls must come from the thread that made
// the window).
#pragma once

#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/result.h"
#include "platform/ui.h"  // the headless screen size, the first window size

struct SDL_Window;
union SDL_Event;

namespace tp {

struct WindowSettings {
    std::string title = "Timberpaw";
    // The window's first size, in screen coordinates (equal to pixels unless the desktop
    // scales).
    int width = kHeadlessScreenWidth;
    int height = kHeadlessScreenHeight;
    bool resizable = true;
    bool vsync = true;
};

class SdlWindow {
  public:
    // What handle() made of an event.
    enum class Event { None, Resized, FocusLost, FocusGained, FullscreenToggled, CloseRequested };

    // Starts SDL's video, opens the window and its context. Fails with the reason when there
    // is no display (neither DISPLAY nor WAYLAND_DISPLAY is set, or only SDL's offscreen or
    // dummy driver starts, unless SDL_VIDEODRIVER asks for one) or no OpenGL 3.3 core
    // context; nothing is left open then.
    static Result<std::unique_ptr<SdlWindow>> open(const WindowSettings& settings = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The drawable area in pixels; a field read, updated by handle(). A minimised window may
    // report 0.
    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }

    // Window events: size changes, focus, the close button, and F11. Returns None for events
    // that are not the window's (input, other windows); F11 is taken here and reported as
    // FullscreenToggled (the drawable size has changed by then, or will with a Resized).
    Event handle(const SDL_Event& event);
    // Shows the frame drawn into the context (waits for vsync when it is on).
    void swap();
    void setFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    // True once the window manager gave the window the keyboard focus and it has not lost it
    // since. (A window under a bare X server without a window manager may never get it.)
    bool hasFocus() const { return focused_; }
    bool vsync() const { return vsync_; }
    // Re-reads the drawable size from SDL (also done by handle on every size event).
    void refreshSize();
    SDL_Window* native() const { return window_; }

  private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    int drawableWidth_ = 1;
    int drawableHeight_ = 1;
    bool fullscreen_ = false;
    bool focused_ = false;
    bool vsync_ = false;
};

}  // namespace tp
