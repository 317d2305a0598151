/*
 * Puts the 3D scene and the UI behind one object. create() checks the version of the current
 * context first, then builds the scene renderer, without which it fails, and starts the UI, which
 * may fail. render() draws the scene before the UI so that the UI lands on top, and hands the
 * scene the stats that lastStats() later returns. readPixels() copies the bound framebuffer into
 * memory.
 */
#include "backends/gl_render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "backends/gl_render/scene_renderer.h"
#include "engine/log.h"

namespace tp {

namespace {

// epoxy_gl_version() counts as major * 10 + minor, so OpenGL 3.3 is 33.
constexpr int kNeededGlVersion = 33;
const std::filesystem::path kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::filesystem::path findFont(const std::filesystem::path& contentDir) {
    // The error_code overload below reports an unreadable path as false instead of throwing. The
    // fallback is returned unchecked, so its absence only shows when the UI starts.
    const std::filesystem::path shipped = contentDir / "fonts" / "DejaVuSans.ttf";
    std::error_code ec;
    return std::filesystem::is_regular_file(shipped, ec) ? shipped : kSystemFont;
}

}  // namespace

// Both are defined here, where SceneRenderer is a complete type, because unique_ptr needs that to
// delete it.
GlRenderer::GlRenderer() = default;
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(const std::filesystem::path& contentDir) {
    const int version = epoxy_gl_version();
    if (!epoxy_is_desktop_gl() || version < kNeededGlVersion) {
        logError(std::string("renderer: OpenGL 3.3 core is needed; the context offers ") +
                 (epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") + std::to_string(version / 10) +
                 "." + std::to_string(version % 10));
        return nullptr;
    }
    std::unique_ptr<GlRenderer> renderer(new GlRenderer());
    renderer->scene_ = SceneRenderer::create();
    if (!renderer->scene_) return nullptr;
    if (!renderer->ui_.init(findFont(contentDir)))
        logWarning("renderer: the UI is not drawn; the 3D view goes on without it");
    return renderer;
}

void GlRenderer::render(const World& world, int width, int height) {
    scene_->render(world, width, height, stats_);
    // The scene gets every size, but the UI is skipped when there is no pixel to draw on.
    if (width >= 1 && height >= 1) ui_.draw(world, width, height);
}

UiRenderer& GlRenderer::ui() {
    return ui_;
}

const RenderStats& GlRenderer::lastStats() const {
    return stats_;
}

std::vector<std::uint8_t> GlRenderer::readPixels(int width, int height) const {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    if (pixels.empty()) return pixels;
    // Rows are written back to back, which matches the row size computed above.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's rows start at the bottom; images start at the top.
    std::vector<std::uint8_t> swap(row);
    // Swaps each row with its mirror, stopping halfway: with height 5, rows 0 and 1 trade places
    // with 4 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = pixels.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::copy(top, top + row, swap.data());
        std::copy(bottom, bottom + row, top);
        std::copy(swap.data(), swap.data() + row, bottom);
    }
    return pixels;
}

}  // namespace tp
