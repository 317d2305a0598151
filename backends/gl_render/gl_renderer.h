// GlRenderer: the game's renderer facade. It draws a world as its main camera sees it (sky,
// terrain, mesh renderers, water, sun shadows and fog; see scene_renderer.h) and then the
// world's UI over it (ui_renderer.h), into whatever framebuffer is bound: a window's or an
// OffscreenContext's.
//
// Every call needs the OpenGL 3.3 core context the renderer was created in to be current, and
// the renderer must be destroyed while that context still exists (it frees its GL objects).
// Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "backends/gl_render/render_stats.h"
#include "backends/gl_render/ui_renderer.h"

namespace tp {

class World;
class SceneRenderer;

class GlRenderer {
  public:
    // Needs a current OpenGL 3.3 core context (a window's or an OffscreenContext). contentDir is
    // the game's content folder; the font is looked for in contentDir/fonts/DejaVuSans.ttf, then
    // at /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf (fonts-dejavu-core). nullptr with one
    // logged reason when the GL version or shaders fail. A UI that cannot start (no font) is
    // logged and leaves the 3D view working.
    static std::unique_ptr<GlRenderer> create(const std::filesystem::path& contentDir);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the world's 3D view and then its UI into the current framebuffer, width x height
    // pixels (both at least 1). The camera's aspect ratio is width / height. With no main
    // camera in the world the frame is the sky colour and the UI.
    void render(const World& world, int width, int height);
    UiRenderer& ui();
    // What the last render drew.
    const RenderStats& lastStats() const;
    // RGBA8 pixels of the current framebuffer, top row first; width * height * 4 bytes.
    std::vector<std::uint8_t> readPixels(int width, int height) const;

  private:
    GlRenderer();

    std::unique_ptr<SceneRenderer> scene_;
    UiRenderer ui_;
    RenderStats stats_;
};

}  // namespace tp
