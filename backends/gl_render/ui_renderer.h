// UiRenderer: draws the UI model (engine/ui) of a world over the current framebuffer with
// OpenGL 3.3 core: every enabled Canvas in sort order, its widgets laid out by their
// RectTransforms scaled to the framebuffer, text in a TrueType font.
//
// Layout: element rectangles come from RectTransform::rect() on the engine's screen
// (engine/ui/screen.h) and are stretched onto the framebuffer, so the picture matches the hit
// tests whatever size the screen reports; a window that reports its framebuffer through
// ScaledScreen (engine/ui/layout.h) gets the same layout at every window size. Within an
// object: its RawImage, its Image (or, for a Button without either, a default button look), its
// Slider, its Label, then the focus outline; children after their parent. A nested Canvas is
// drawn at its own turn in the sort order. Elements without a RectTransform cover their parent.
// Sprites and textures are drawn from code (backends/gl_render/ui_sprites.h); the "minimap"
// texture shows the minimap's items (engine/minimap) as dots around its target.
// Labels: centred vertically in their rectangle, wrapped at spaces to its width, in the bold
// face (the regular file's "-Bold" sibling, when there is one) on buttons and from 40 units up.
// Buttons: a button that is not interactable (or whose component is disabled) is greyed out,
// the pressed one darker, and the focused one (engine/ui/ui_focus.h) outlined.
//
// Main thread only, with the OpenGL context current for every call and for the destructor
// (which frees the renderer's OpenGL objects). Cost: one vertex upload and one draw call per
// draw(), plus a texture upload on frames that meet new characters.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/math.h"

namespace tp {

class Button;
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
    // The button the pointer holds down now, drawn darker; nullptr for none. The renderer
    // forgets a button that is destroyed.
    void setPressedButton(Button* button);

    // Immediate drawing over the framebuffer for overlays that are not part of a scene (the
    // frame-time readout, the simulated ad network's video): pixel coordinates with the origin
    // at the top-left corner, y down, in a framebuffer of width x height.
    void drawRect(float x, float y, float w, float h, const Color& color, int width, int height);
    // Text with its top-left corner at (x, y), sizePx tall.
    void drawText(float x, float y, float sizePx, std::string_view text, const Color& color,
                  int width, int height);

    // Glyphs rasterised and kept so far, of every size: text drawn again costs none.
    std::size_t cachedGlyphCount() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tp
