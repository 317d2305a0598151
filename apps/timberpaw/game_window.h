// GameWindow: the game in a window. It owns the SDL window and its OpenGL context, the
// renderer made in that context, and the UI screen the engine lays out on (ScaledScreen, fed
// with the window's drawable size as it changes), and plays a world in it: SDL events to the
// input (backends/sdl_input), one world step per frame, the frame drawn and shown.
//
// In the window:
//   - F11 switches fullscreen, F3 shows the frame times, F12 saves the frame to
//     <data dir>/screenshots/timberpaw-<n>.png; the window follows resizing.
//   - Losing the focus pauses: in a level the game's own Pause button is pressed (the pause
//     panel waits for the player on return); elsewhere the world is held (no frames run) until
//     the focus comes back. Held keys are let go either way. Only a focus that was lost
//     counts: a window that never had it (a bare X server) plays on.
//   - While the simulated ad network shows a full-screen ad, the video overlay takes all
//     input: its close button (or Escape, or the pad's B) closes the ad early, and the
//     countdown running out is the video watched to the end.
//   - The device's vibration rumbles the gamepad used last.
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "apps/timberpaw/screenshot.h"
#include "engine/result.h"
#include "engine/ui/layout.h"

namespace tp {

class GlRenderer;
class PosixDevice;
class SdlWindow;
class SimAdNetwork;
class World;

struct WindowRun {
    // Real seconds after which the window closes by itself; negative plays until it is closed
    // or the game quits.
    double seconds = -1;
    // A screenshot run: fixed steps of fixedStep as fast as they go, up to the request's
    // second, then that frame is written and the run ends.
    std::optional<ScreenshotRequest> screenshot;
    double fixedStep = 1.0 / 60.0;
    // Where F12 saves its screenshots (in a "screenshots" folder).
    std::filesystem::path dataDir;
};

class GameWindow {
  public:
    // Opens a width x height window (not resizable for a screenshot run, so its frame keeps
    // the asked size) and the renderer. Fails with the reason when there is no display, no
    // OpenGL 3.3 core context, or the renderer cannot start; nothing stays open then.
    static Result<std::unique_ptr<GameWindow>> open(const std::filesystem::path& contentDir,
                                                    int width, int height, bool resizable);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // The screen to make current (ScreenScope) while the window plays: the UI's layout units.
    ScaledScreen& screen() { return screen_; }

    // Plays the world until it quits, the window is closed or the run's time is up. Returns
    // the frames run; an error when the run's screenshot cannot be made.
    Result<std::int64_t> play(World& world, PosixDevice& device, SimAdNetwork& ads,
                              const WindowRun& run);

  private:
    GameWindow() = default;
    void refreshScreen();

    std::filesystem::path contentDir_;
    std::unique_ptr<SdlWindow> window_;
    // Made in the window's context and destroyed before it (members go in reverse order).
    std::unique_ptr<GlRenderer> renderer_;
    ScaledScreen screen_;
};

}  // namespace tp
