/*
 * Renders one frame of the world and saves it as a PNG. captureFrame does the work with a renderer
 * and context that already exist; captureOffscreen makes both for a single picture and then calls
 * it. nextScreenshotFile only picks a path.
 */
#include "apps/timberpaw/screenshot.h"

#include <string>
#include <system_error>

#include "apps/timberpaw/window_overlays.h"
#include "backends/gl_render/gl_renderer.h"
#include "backends/gl_render/offscreen_context.h"
#include "backends/gl_render/png_writer.h"
#include "engine/safe_file.h"

namespace tp {

Result<void> captureFrame(GlRenderer& renderer, const World& world, const SimAdNetwork* ads,
                          int width, int height, const std::filesystem::path& file) {
    renderer.render(world, width, height);
    // Drawn after the world so that it lies on top, and before the pixels are read so that it is
    // in the picture.
    if (ads != nullptr) drawAdVideo(renderer.ui(), *ads, width, height);
    const auto pixels = renderer.readPixels(width, height);
    auto written = writePng(file, width, height, pixels);
    if (!written) return Error{"cannot write the screenshot: " + written.error().message};
    return {};
}

Result<void> captureOffscreen(const World& world, const SimAdNetwork* ads,
                              const std::filesystem::path& contentDir,
                              const ScreenshotRequest& request) {
    auto context = OffscreenContext::create(request.width, request.height);
    if (!context)
        return Error{"cannot render the screenshot: no offscreen OpenGL 3.3 context (EGL)"};
    // This error stands unless a renderer is made; captureFrame's result, good or bad, then
    // replaces it.
    Result<void> result = Error{"cannot render the screenshot: the renderer did not start"};
    {
        // The renderer's GL objects belong to the context: it goes first.
        auto renderer = GlRenderer::create(contentDir);
        if (renderer)
            result = captureFrame(*renderer, world, ads, context->width(), context->height(),
                                  request.file);
    }
    return result;
}

Result<std::filesystem::path> nextScreenshotFile(const std::filesystem::path& dataDir) {
    const std::filesystem::path folder = dataDir / "screenshots";
    if (auto made = makePrivateFolder(folder); !made) return made.error();
    std::error_code ec;
    // Takes the lowest free number, so gaps are filled: with 1 and 3 present it returns 2. Nothing
    // is created, so the name stays free until the caller writes the file.
    for (int n = 1;; ++n) {
        auto file = folder / ("timberpaw-" + std::to_string(n) + ".png");
        // Anything there, a dangling link included, keeps its name.
        if (std::filesystem::symlink_status(file, ec).type() ==
            std::filesystem::file_type::not_found)
            return file;
    }
}

}  // namespace tp
