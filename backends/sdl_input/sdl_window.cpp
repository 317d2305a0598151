#include "backends/sdl_input/sdl_window.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"

namespace tp {

namespace {

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

Result<std::unique_ptr<SdlWindow>> SdlWindow::open(const WindowSettings& settings) {
    // Without a display SDL would fall back to its offscreen driver and "open" a window nobody
    // sees; a driver named in SDL_VIDEODRIVER (a console, or offscreen on purpose) is honoured.
    const bool driverChosen = isSet("SDL_VIDEODRIVER");
    if (!driverChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY"))
        return Error{"no display for a window (DISPLAY and WAYLAND_DISPLAY are not set)"};
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("no display for a window: ") + SDL_GetError()};
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && (driver == "offscreen" || driver == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{"no display for a window (only SDL's " + driver + " driver started)"};
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, flags);
    if (window == nullptr) {
        std::string reason = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{reason};
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::string reason = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error{reason};
    }
    std::unique_ptr<SdlWindow> self(new SdlWindow());
    self->window_ = window;
    self->context_ = context;
    // Adaptive vsync first (it tears instead of halving the rate on a late frame), then plain.
    if (settings.vsync)
        self->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    if (settings.vsync && !self->vsync_)
        logInfo(std::string("window: no vsync (") + SDL_GetError() + "); frames are not capped");
    self->focused_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
    self->refreshSize();
    return self;
}

SdlWindow::~SdlWindow() {
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // SDL's video is left running until the process ends. Shutting it down closes the
    // connection to the display, which unloads the OpenGL driver, and the leak checker can
    // then no longer tell the driver's own leftovers (which its suppressions name) from ours.
    // The end of the process closes the connection anyway.
}

void SdlWindow::refreshSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // A minimised window may report 0; the engine's Screen reads anything below 1 as 1 and
    // says so once, so the value is passed on as it is.
    drawableWidth_ = w;
    drawableHeight_ = h;
}

SdlWindow::Event SdlWindow::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return Event::CloseRequested;
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_F11 && event.key.repeat == 0) {
                setFullscreen(!fullscreen_);
                return Event::FullscreenToggled;
            }
            return Event::None;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != SDL_GetWindowID(window_)) return Event::None;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    refreshSize();
                    return Event::Resized;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    focused_ = true;
                    return Event::FocusGained;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    return Event::FocusLost;
                case SDL_WINDOWEVENT_CLOSE:
                    return Event::CloseRequested;
                default:
                    return Event::None;
            }
        default:
            return Event::None;
    }
}

void SdlWindow::swap() {
    SDL_GL_SwapWindow(window_);
}

void SdlWindow::setFullscreen(bool fullscreen) {
    // Desktop fullscreen keeps the desktop's mode: no mode switch, and the drawable simply
    // becomes the whole screen, which the next size event reports.
    if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
    refreshSize();
}

}  // namespace tp
