// UiRenderer: draws the UI model (engine/ui) of a world over the current framebuffer with
// OpenGL 3.3 core: every enabled Canvas in sort order, its widgets laid out by their
// RectTransforms scaled to the framebuffer, text in a TrueType font.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/math.h"

namespace tp {

class World;

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current OpenGL 3.3 core context. Returns false (with one logged reason) when the
    // shaders or the font cannot be made; draw() then does nothing.
    bool init(const std::filesystem::path& fontFile);
    // Draws the world's UI over whatever the framebuffer holds, width x height pixels.
    void draw(const World& world, int width, int height);

    // Immediate drawing over the framebuffer for overlays that are not part of a scene (the
    // frame-time readout, the simulated ad network's video): pixel coordinates with the origin
    // at the top-left corner, y down, in a framebuffer of width x height.
    void drawRect(float x, float y, float w, float h, const Color& color, int width, int height);
    // Text with its top-left corner at (x, y), sizePx tall.
    void drawText(float x, float y, float sizePx, std::string_view text, const Color& color,
                  int width, int height);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tp
