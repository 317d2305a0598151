#include "apps/timberpaw/game_window.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "apps/timberpaw/window_overlays.h"
#include "backends/gl_render/gl_renderer.h"
#include "backends/gl_render/png_writer.h"
#include "backends/posix_device/posix_device.h"
#include "backends/sdl_input/pointer_target.h"
#include "backends/sdl_input/sdl_input.h"
#include "backends/sdl_input/sdl_window.h"
#include "backends/sim_ad_network/sim_ad_network.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_focus.h"
#include "engine/world.h"

namespace tp {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The same margin World::runFor stops with, so a windowed screenshot run ends on the very
// frame a headless one does.
constexpr double kEndMargin = 1e-6;
// The shortest frame: with vsync the swap waits for the display anyway; without it (or a
// display that does not wait, as a virtual X server) this keeps a window from spinning.
constexpr double kMinFrameSecondsVsync = 1.0 / 240.0;
constexpr double kMinFrameSeconds = 1.0 / 60.0;
// How often a held (unfocused) window looks at its events.
constexpr auto kHeldPoll = std::chrono::milliseconds(30);

// A window pointer position as framebuffer pixels (the overlay's frame).
Vec2 framebufferPixel(SDL_Window* window, Sint32 x, Sint32 y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    const float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1.0f;
    const float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy};
}

// Releases and hot-plugging still reach the input while the ad video holds it, so nothing
// stays held down and pads keep their state.
bool passesUnderAdVideo(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYUP:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERAXISMOTION:
            return true;
        default:
            return false;
    }
}

}  // namespace

Result<std::unique_ptr<GameWindow>> GameWindow::open(const std::filesystem::path& contentDir,
                                                     int width, int height, bool resizable) {
    WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.resizable = resizable;
    auto window = SdlWindow::open(settings);
    if (!window) return window.error();
    auto renderer = GlRenderer::create(contentDir);
    if (!renderer) return Error{"the renderer cannot start in the window's OpenGL context"};
    std::unique_ptr<GameWindow> self(new GameWindow());
    self->contentDir_ = contentDir;
    self->window_ = std::move(window.value());
    self->renderer_ = std::move(renderer);
    self->refreshScreen();
    return self;
}

GameWindow::~GameWindow() {
    // The renderer's GL objects die with the context, so it goes while the window stands.
    renderer_.reset();
    window_.reset();
}

void GameWindow::refreshScreen() {
    screen_.setFramebufferSize(std::max(1, window_->drawableWidth()),
                               std::max(1, window_->drawableHeight()));
}

Result<std::int64_t> GameWindow::play(World& world, PosixDevice& device, SimAdNetwork& ads,
                                      const WindowRun& run) {
    UiFocus focus(world);
    SdlInput input(world, &focus);
    input.openGamepads();
    device.setRumbleHandler([&input] { return input.rumble(); });
    struct RumbleRelease {
        PosixDevice& device;
        ~RumbleRelease() { device.setRumbleHandler({}); }
    } rumbleRelease{device};

    RealClock realClock;
    FixedClock fixedClock(run.fixedStep);
    Clock& clock = run.screenshot ? static_cast<Clock&>(fixedClock) : realClock;
    const double length = run.screenshot ? run.screenshot->at : run.seconds;
    const double stopAt = world.time().realTime + length - kEndMargin;

    FrameTimes times;
    bool showTimes = false;
    bool saveFrame = false;
    bool held = false;
    bool adShowing = false;
    std::optional<bool> screenSaverAllowed;
    std::int64_t frames = 0;
    auto frameStart = SteadyClock::now();

    auto closeAdVideo = [&ads] {
        if (ads.closeNow()) logInfo("ad video closed before its end");
    };
    auto handleEvent = [&](const SDL_Event& e) {
        switch (window_->handle(e)) {
            case SdlWindow::Event::CloseRequested:
                world.quit();
                return;
            case SdlWindow::Event::Resized:
            case SdlWindow::Event::FullscreenToggled:
                refreshScreen();
                return;
            case SdlWindow::Event::FocusLost:
                input.releaseAll();
                if (run.screenshot) return;
                // The game's own pause, where the level offers one and no pause panel is open
                // yet (its Resume button shows then); otherwise nothing may run on while the
                // player is away.
                if (Button* pause = findVisibleButton(world, "ResumeButton") != nullptr
                                        ? nullptr
                                        : findVisibleButton(world, "Pause")) {
                    pause->click();
                    logInfo("window lost focus: game paused");
                } else {
                    held = true;
                    logInfo("window lost focus: game held until it returns");
                }
                return;
            case SdlWindow::Event::FocusGained:
                held = false;
                return;
            case SdlWindow::Event::None:
                break;
        }
        if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
            if (e.key.keysym.scancode == SDL_SCANCODE_F3) {
                showTimes = !showTimes;
                return;
            }
            if (e.key.keysym.scancode == SDL_SCANCODE_F12) {
                saveFrame = true;
                return;
            }
        }
        if (ads.isShowing() && !passesUnderAdVideo(e)) {
            if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
                onAdCloseButton(framebufferPixel(window_->native(), e.button.x, e.button.y),
                                window_->drawableWidth(), window_->drawableHeight()))
                closeAdVideo();
            if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
                closeAdVideo();
            if (e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button == SDL_CONTROLLER_BUTTON_B)
                closeAdVideo();
            return;
        }
        input.handle(e);
    };

    auto draw = [&] {
        const int w = window_->drawableWidth();
        const int h = window_->drawableHeight();
        if (w < 1 || h < 1) return;  // minimised
        renderer_->ui().setPressedButton(input.pressedButton());
        renderer_->render(world, w, h);
        UiRenderer& ui = renderer_->ui();
        if (auto stick = input.pointerStick())
            drawPointerStick(ui, stick->origin, stick->knob, SdlInput::kStickRadius, w, h);
        drawAdVideo(ui, ads, w, h);
        if (showTimes)
            drawFrameTimes(
                ui,
                times.text() + "  " + std::to_string(renderer_->lastStats().drawCalls) + " draws",
                w, h);
        if (saveFrame) {
            saveFrame = false;
            auto file = nextScreenshotFile(run.dataDir);
            Result<void> written = file ? writePng(*file, w, h, renderer_->readPixels(w, h))
                                        : Result<void>(file.error());
            if (written) {
                logInfo("screenshot saved to " + file->string());
            } else {
                logWarning("screenshot not saved: " + written.error().message);
            }
        }
        window_->swap();
    };

    while (!world.quitRequested()) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            handleEvent(event);
        if (world.quitRequested()) break;
        if (length >= 0 && world.time().realTime >= stopAt) break;

        // The desktop keeps the screen awake only while the game asks it to.
        if (screenSaverAllowed != !device.screenNeverSleeps()) {
            screenSaverAllowed = !device.screenNeverSleeps();
            if (*screenSaverAllowed) {
                SDL_EnableScreenSaver();
            } else {
                SDL_DisableScreenSaver();
            }
        }

        // A video over the game takes the input: what was held (keys, buttons, the stick's
        // finger) is let go when it begins, as its releases no longer reach the game.
        if (ads.isShowing() != adShowing) {
            adShowing = ads.isShowing();
            if (adShowing) input.releaseAll();
        }

        if (held) {
            std::this_thread::sleep_for(kHeldPoll);
            // The held time is not game time: the clock starts again from here.
            realClock = RealClock();
            continue;
        }
        world.step(clock.nextFrameSeconds());
        ++frames;
        // A screenshot run draws only the frame it was asked for.
        if (run.screenshot) continue;
        draw();
        const double minFrame = window_->vsync() ? kMinFrameSecondsVsync : kMinFrameSeconds;
        std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(minFrame));
        const auto now = SteadyClock::now();
        times.add(std::chrono::duration<double>(now - frameStart).count());
        frameStart = now;
    }

    if (run.screenshot) {
        const ScreenshotRequest& shot = *run.screenshot;
        if (world.time().realTime < stopAt)
            logWarning("the game ended before the screenshot's second; the last frame is shot");
        // A window manager may have given the window another size than asked; the frame is
        // then drawn offscreen at the asked size instead, from the same world.
        Result<void> captured =
            window_->drawableWidth() == shot.width && window_->drawableHeight() == shot.height
                ? captureFrame(*renderer_, world, &ads, shot.width, shot.height, shot.file)
                : captureOffscreen(world, &ads, contentDir_, shot);
        if (!captured) return captured.error();
        window_->swap();
    }
    return frames;
}

}  // namespace tp
