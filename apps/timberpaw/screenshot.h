// Screenshots of the game: a frame of the world, as the window would show it, written as a PNG.
#pragma once

#include <filesystem>

#include "engine/result.h"

namespace tp {

class GlRenderer;
class SimAdNetwork;
class World;

struct ScreenshotRequest {
    std::filesystem::path file;
    double at = 0;  // simulated (unscaled) second of the frame
    int width = 1280;
    int height = 720;
};

// Draws the world and the window's overlays (the simulated ad's video, when one shows) with
// the renderer into the framebuffer bound now, width x height pixels, reads it back and writes
// the PNG. The renderer's context must be current.
Result<void> captureFrame(GlRenderer& renderer, const World& world, const SimAdNetwork* ads,
                          int width, int height, const std::filesystem::path& file);

// The same without a window: an offscreen context of the request's size (EGL, no display
// needed), a renderer made in it for this one frame, and both gone again before returning.
// An error says why when no context or renderer can be made or the file cannot be written.
Result<void> captureOffscreen(const World& world, const SimAdNetwork* ads,
                              const std::filesystem::path& contentDir,
                              const ScreenshotRequest& request);

// The first free "screenshots/timberpaw-<n>.png" in the data folder (n from 1), making the
// folder; an error when it cannot be made.
Result<std::filesystem::path> nextScreenshotFile(const std::filesystem::path& dataDir);

}  // namespace tp
