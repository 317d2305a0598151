/*
 * Builds the UI as one batch of triangles on the CPU, then draws it with a single call. draw()
 * walks the canvases through buildWorld, drawTree and drawElement, which append shapes and glyphs
 * to the shared batch; flush() then uploads the atlas and the vertices and empties the batch.
 * init() has to succeed first, since the drawing calls return early until ready() holds. Laying
 * out text can add glyphs to the atlas, so the upload waits until the layout is finished. drawRect
 * and drawText go through the same beginFrame and flush steps without a world.
 */
#include "backends/gl_render/ui_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "backends/gl_render/shader_program.h"
#include "backends/gl_render/text_atlas.h"
#include "backends/gl_render/text_layout.h"
#include "backends/gl_render/ui_geometry.h"
#include "backends/gl_render/ui_sprites.h"
#include "engine/log.h"
#include "engine/minimap/current_minimap.h"
#include "engine/minimap/minimap_item.h"
#include "engine/minimap/minimap_state.h"
#include "engine/object_ref.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/screen.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_focus.h"
#include "engine/world.h"

namespace tp {

namespace {

// Pixel (0, 0) maps to (-1, 1) and the far corner (uViewport.x, uViewport.y) to (1, -1): y is
// flipped because UI positions run down while clip space runs up.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexel;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
uniform vec2 uAtlasSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec2 ndc = vec2(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
    vUv = aTexel / uAtlasSize;
    vColor = aColor;
}
)";

// The atlas's red channel is coverage. It scales alpha alone and the colour stays unmultiplied,
// which is what the blend factors in flush() expect.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Labels from this size up are headings and use the bold face.
constexpr int kHeadingFontSize = 40;
// How far the minimap shows, in metres from its centre to the nearer edge.
constexpr float kMinimapRangeMetres = 60;

const Color kFocusColor{1.0f, 0.93f, 0.40f, 1};
const SpriteStyle kMinimapStyle{
    SpriteShape::Rounded, {0.13f, 0.24f, 0.16f, 0.88f}, {0.86f, 0.80f, 0.64f, 1}, 2, 10, 0, false};

enum class ButtonLook { Normal, Pressed, Disabled };

// A greyed-out colour: mostly its own brightness, a little darker and see-through, so a button
// that cannot be pressed reads as switched off whatever colour it had.
Color greyed(const Color& c) {
    // Pure red (1, 0, 0) has luminance 0.30: its red becomes (0.30 + 0.70 * 0.15) * 0.8 = 0.324
    // and the other channels (0.30 - 0.30 * 0.15) * 0.8 = 0.204.
    const float luminance = 0.30f * c.r + 0.59f * c.g + 0.11f * c.b;
    auto channel = [&](float v) { return (luminance + (v - luminance) * 0.15f) * 0.8f; };
    return {channel(c.r), channel(c.g), channel(c.b), c.a * 0.7f};
}

Color darker(const Color& c) {
    return {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
}

Color lookOf(const Color& c, ButtonLook look) {
    switch (look) {
        case ButtonLook::Normal:
            return c;
        case ButtonLook::Pressed:
            return darker(c);
        case ButtonLook::Disabled:
            return greyed(c);
    }
    return c;
}

// The sprite with the button's state applied to its own colours (a tint can darken but not
// take colour away, so greying needs the colours themselves).
SpriteStyle styleWithLook(const SpriteStyle& style, const Color& tint, ButtonLook look) {
    SpriteStyle s = style;
    // The tint goes in before the look, so greyed() works on the colour that would be seen.
    // Callers then pass white to drawSprite, or the tint would count twice.
    s.fill = lookOf(multiply(style.fill, tint), look);
    s.edge = lookOf(multiply(style.edge, tint), look);
    return s;
}

// Keeps the OpenGL state the UI pass changes and puts it back, so the UI can be drawn between
// other passes without them having to know what it touches.
class SavedGlState {
  public:
    SavedGlState() {
        glGetIntegerv(GL_CURRENT_PROGRAM, &program_);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer_);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture_);
        // The texture and sampler queries below report the active unit, so unit 0 is selected
        // first, after the caller's unit has been noted.
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment_);
        // Kept in the order glBlendFuncSeparate takes them: source and destination for colour,
        // then for alpha.
        glGetIntegerv(GL_BLEND_SRC_RGB, &blend_[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &blend_[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blend_[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blend_[3]);
        for (std::size_t i = 0; i < kCaps.size(); ++i)
            enabled_[i] = glIsEnabled(kCaps[i]);
    }
    ~SavedGlState() {
        for (std::size_t i = 0; i < kCaps.size(); ++i) {
            if (enabled_[i])
                glEnable(kCaps[i]);
            else
                glDisable(kCaps[i]);
        }
        glBlendFuncSeparate(static_cast<GLenum>(blend_[0]), static_cast<GLenum>(blend_[1]),
                            static_cast<GLenum>(blend_[2]), static_cast<GLenum>(blend_[3]));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment_);
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glBindSampler(0, static_cast<GLuint>(sampler_));
        // Unit 0 is still active, as flush() selects no other, so the texture returns to the unit
        // it was read from; only then is the caller's unit selected again.
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
        glActiveTexture(static_cast<GLenum>(activeTexture_));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(buffer_));
        glBindVertexArray(static_cast<GLuint>(vao_));
        glUseProgram(static_cast<GLuint>(program_));
    }
    SavedGlState(const SavedGlState&) = delete;
    SavedGlState& operator=(const SavedGlState&) = delete;

  private:
    // The switches flush() sets, with their saved values at the same indices in enabled_. Another
    // switch changed in flush() has to be added here to be restored.
    static constexpr std::array<GLenum, 5> kCaps{GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                                 GL_SCISSOR_TEST, GL_STENCIL_TEST};
    GLint program_ = 0, vao_ = 0, buffer_ = 0, activeTexture_ = 0, texture_ = 0, sampler_ = 0;
    GLint viewport_[4] = {};
    GLint unpackAlignment_ = 4;
    GLint blend_[4] = {};
    std::array<GLboolean, kCaps.size()> enabled_{};
};

// Where a block of text goes and how it sits there.
struct TextBox {
    PixelRect rect;
    TextAlignment alignment = TextAlignment::Left;
    bool wrap = true;              // break lines at rect.width
    bool centreVertically = true;  // else the first line's top is rect.y
};

}  // namespace

struct UiRenderer::State {
    TextAtlas atlas;
    // Reads the atlas in its initialiser, so atlas must stay declared before it.
    UiBatch batch{atlas.solidTexel()};
    ShaderProgram program;
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint texture = 0;
    // Height the texture was last allocated with; 0 until uploadAtlas first gives it storage.
    int textureHeight = 0;
    GLint viewportLocation = -1;
    GLint atlasSizeLocation = -1;
    ComponentRef<Button> pressed;
    // Names already warned about, so a missing picture is logged once per name and not once per
    // frame.
    std::unordered_set<std::string> reportedSprites;
    std::unordered_set<std::string> reportedTextures;

    // A line's glyphs while it is placed, kept to save allocations.
    struct PlacedGlyph {
        Glyph glyph;
        float x;
    };
    std::vector<PlacedGlyph> placed;

    // The frame being built.
    const World* world = nullptr;
    int width = 1;
    int height = 1;
    float pixelsPerUnit = 1;
    const Button* focused = nullptr;

    ~State() {
        // The handles stay 0 until makeGlObjects creates them, so a renderer whose init() never
        // got that far deletes nothing here.
        if (vbo != 0) glDeleteBuffers(1, &vbo);
        if (vao != 0) glDeleteVertexArrays(1, &vao);
        if (texture != 0) glDeleteTextures(1, &texture);
    }

    bool ready() const { return program.id() != 0 && atlas.isOpen(); }

    // --- building the frame --------------------------------------------------------------

    void drawTree(const SceneObject& object, bool isCanvasRoot) {
        // Returning here skips the children too, so an inactive object hides its whole subtree.
        if (!object.activeInHierarchy()) return;
        // A canvas below another one is drawn at its own turn in the sort order.
        if (!isCanvasRoot && object.getComponent<Canvas>() != nullptr) return;
        drawElement(object);
        for (const SceneObject* child : object.children())
            drawTree(*child, false);
    }

    // Gives nullptr for a component that is disabled as well as for one that is absent, so
    // drawElement can treat both alike.
    template <class T>
    static T* live(const SceneObject& object) {
        T* c = object.getComponent<T>();
        return c != nullptr && c->isActiveAndEnabled() ? c : nullptr;
    }

    void drawElement(const SceneObject& object) {
        RawImage* raw = live<RawImage>(object);
        Image* image = live<Image>(object);
        // Fetched without live(): a disabled button must still be drawn, greyed out, while the
        // other widgets vanish when disabled.
        Button* button = object.getComponent<Button>();
        Slider* slider = live<Slider>(object);
        Label* label = live<Label>(object);
        if (!raw && !image && !button && !slider && !label) return;

        const PixelRect rect = framebufferFromScreen(elementRect(object), width, height);
        ButtonLook look = ButtonLook::Normal;
        if (button != nullptr) {
            // Tested before the pressed state, so a button switched off while held down shows as
            // greyed.
            if (!button->interactable() || !button->isActiveAndEnabled())
                look = ButtonLook::Disabled;
            else if (pressed.get() == button)
                look = ButtonLook::Pressed;
        }
        // The look reaches the raw image, image and label on the button's own object. A child
        // object works out its look from its own components, so its label is not greyed along with
        // a parent button.
        if (raw != nullptr) drawRawImage(*raw, rect, look);
        if (image != nullptr) drawImage(*image, rect, look);
        if (button != nullptr && raw == nullptr && image == nullptr)
            drawSprite(batch, styleWithLook(spriteStyle("button"), {1, 1, 1, 1}, look), rect,
                       {1, 1, 1, 1}, FillMethod::None, 1, pixelsPerUnit);
        if (slider != nullptr) drawSlider(*slider, rect);
        if (label != nullptr) drawLabel(*label, rect, look, button != nullptr);
        if (button != nullptr && button == focused) drawFocus(rect);
    }

    void drawImage(const Image& image, const PixelRect& rect, ButtonLook look) {
        bool known = true;
        const SpriteStyle& style = spriteStyle(image.sprite(), &known);
        // insert().second is true only the first time a name is added, and testing known first
        // keeps names that have a picture out of the set.
        if (!known && reportedSprites.insert(image.sprite()).second)
            logWarning("image " + image.object().path() + ": no picture for sprite \"" +
                       image.sprite() + "\"; drawing a plain rounded rectangle");
        // A style whose aspect is 0 has no proportions to preserve and fills the whole rectangle.
        const PixelRect area =
            image.preserveAspect() && style.aspect > 0 ? fitAspect(rect, style.aspect) : rect;
        drawSprite(batch, styleWithLook(style, image.color(), look), area, {1, 1, 1, 1},
                   image.fillMethod(), image.fillAmount(), pixelsPerUnit);
    }

    void drawRawImage(const RawImage& raw, const PixelRect& rect, ButtonLook look) {
        const Color tint = lookOf(raw.color(), look);
        // The minimap is drawn from the current items and not looked up as a picture, so it
        // returns before the missing-texture warning.
        if (raw.texture() == "minimap") {
            drawMinimap(rect, tint);
            return;
        }
        bool known = true;
        drawTexture(batch, raw.texture(), rect, tint, &known);
        if (!known && reportedTextures.insert(raw.texture()).second)
            logWarning("raw image " + raw.object().path() + ": no picture for texture \"" +
                       raw.texture() + "\"; drawing a plain rectangle");
    }

    void drawSlider(const Slider& slider, const PixelRect& rect) {
        drawSprite(batch, sliderTrackStyle(), rect, {1, 1, 1, 1}, FillMethod::None, 1,
                   pixelsPerUnit);
        // The fill gets the same rectangle as the track; the slider's value goes in as the fill
        // amount instead of narrowing the rectangle here.
        drawSprite(batch, sliderFillStyle(), rect, {1, 1, 1, 1}, FillMethod::Horizontal,
                   slider.normalizedValue(), pixelsPerUnit);
    }

    void drawFocus(const PixelRect& rect) {
        // At 1 pixel per unit the gap is 3 and the thickness 4, so the frame's outer edge lies 7
        // pixels outside rect. addFrame draws inwards from there, which leaves the gap clear.
        // Below half a pixel per unit the outline stays 2 pixels thick.
        const float gap = 3 * pixelsPerUnit;
        const float thickness = std::max(2.0f, 4 * pixelsPerUnit);
        const float out = gap + thickness;
        batch.addFrame({rect.x - out, rect.y - out, rect.width + 2 * out, rect.height + 2 * out},
                       thickness, kFocusColor);
    }

    void drawMinimap(const PixelRect& rect, const Color& tint) {
        drawSprite(batch, kMinimapStyle, rect, tint, FillMethod::None, 1, pixelsPerUnit);
        const Minimap* map = minimap();
        const SceneObject* target = map->target();
        // Without a target the map is centred on the world origin and the white centre dot is left
        // out.
        const Vec3 centre = target != nullptr ? target->position() : Vec3{0, 0, 0};
        const Vec2 mid{rect.x + rect.width / 2, rect.y + rect.height / 2};
        const float halfSize = std::min(rect.width, rect.height) / 2;
        // In a 240 x 180 rectangle halfSize is 90, which gives 1.5 pixels per metre; the longer
        // axis then reaches 80 metres to each side.
        const float pixelsPerMetre = halfSize / kMinimapRangeMetres;
        // Equal to the radius of the largest dot, so a dot held at the border still lies inside
        // the rectangle.
        const float margin = 6 * pixelsPerUnit;
        // Only a map that is also a MinimapState can name a current item; otherwise current stays
        // null and no dot is highlighted.
        const auto* state = dynamic_cast<const MinimapState*>(map);
        const MinimapItem* current = state != nullptr ? state->currentItem() : nullptr;

        // Creation order, so overlapping dots stack the same way every frame.
        std::vector<const MinimapItem*> items;
        for (const MinimapItem* item : MinimapItem::all()) {
            if (!item->isActiveAndEnabled() || !item->iconShown()) continue;
            // Compares addresses with the world being drawn, which is set only while buildWorld
            // runs.
            if (&item->object().world() != world) continue;
            items.push_back(item);
        }
        std::sort(items.begin(), items.end(), [](const MinimapItem* a, const MinimapItem* b) {
            return a->object().id() < b->object().id();
        });
        auto dot = [&](Vec2 at, float radius, const Color& color) {
            batch.addPolygon(ellipsePolygon({at.x - radius, at.y - radius, 2 * radius, 2 * radius}),
                             multiply(color, tint));
        };
        for (const MinimapItem* item : items) {
            // North (+z) is up on the map, east (+x) to the right; an item out of range sits
            // on the border in its direction.
            const Vec3 d = item->object().position() - centre;
            // At 1.5 pixels per metre an item 20 metres east and 40 north lands at mid + (30,
            // -60); z is negated because framebuffer y grows downwards. The height difference d.y
            // plays no part.
            Vec2 at = mid + Vec2{d.x, -d.z} * pixelsPerMetre;
            at.x = std::clamp(at.x, rect.x + margin, rect.x + rect.width - margin);
            at.y = std::clamp(at.y, rect.y + margin, rect.y + rect.height - margin);
            const bool isCurrent = item == current;
            dot(at, (isCurrent ? 6.0f : 4.0f) * pixelsPerUnit,
                isCurrent ? Color{1.0f, 0.36f, 0.22f, 1} : Color{1.0f, 0.86f, 0.30f, 1});
        }
        // Drawn last, so the target's dot stays on top of items close to it.
        if (target != nullptr) dot(mid, 5 * pixelsPerUnit, {1, 1, 1, 1});
    }

    void drawLabel(const Label& label, const PixelRect& rect, ButtonLook look, bool onButton) {
        if (label.text().empty()) return;
        // Text is rasterised at its final size and not stretched: 24 units at 1.5 pixels per unit
        // become 36 pixels. The lower limit of 1 keeps a tiny framebuffer from asking for size 0.
        const int size = std::max(
            1, static_cast<int>(std::lround(static_cast<float>(label.fontSize()) * pixelsPerUnit)));
        // Compares the size in the label's own units, before scaling, so the face does not change
        // with the framebuffer size.
        const FontFace face =
            onButton || label.fontSize() >= kHeadingFontSize ? FontFace::Bold : FontFace::Regular;
        Color color = label.color();
        if (look == ButtonLook::Disabled) color.a *= 0.5f;
        addText(label.text(), face, size, {rect, label.alignment(), true, true}, color);
    }

    void addText(std::string_view text, FontFace face, int size, const TextBox& box,
                 const Color& color) {
        // Works in two passes: wrapText picks the line ranges from the atlas's kerning and
        // advances, then each line is placed with those same numbers, so pen positions agree with
        // the line.width used for alignment.
        const std::u32string characters = decodeUtf8(text);
        auto advance = [&](char32_t previous, char32_t current) {
            const int kern = atlas.kerning(face, size, previous, current);
            return static_cast<float>(kern + atlas.glyph(face, size, current).advance);
        };
        // A width of 0 means no limit, so unwrapped text breaks only at '\n'.
        const std::vector<TextLine> lines =
            wrapText(characters, box.wrap ? box.rect.width : 0, advance);
        if (lines.empty()) return;
        const FontMetrics m = atlas.metrics(face, size);
        // Three lines with a skip of 20 and a height of 18 take 2 * 20 + 18 = 58 pixels: the last
        // line counts its height, not its skip.
        const float blockHeight =
            static_cast<float>((static_cast<int>(lines.size()) - 1) * m.lineSkip + m.height);
        float top = box.rect.y;
        // A block taller than the rectangle gets a negative offset and overhangs by the same
        // amount above and below.
        if (box.centreVertically) top += (box.rect.height - blockHeight) / 2;
        top = std::round(top);
        for (const TextLine& line : lines) {
            // Pen positions from the line's start, and how far the ink reaches either side of
            // them: a glyph may overhang its advance by a pixel or so.
            placed.clear();
            float pen = 0;
            float inkMin = 0;
            float inkMax = 0;
            char32_t previous = 0;
            for (std::size_t i = line.begin; i < line.end; ++i) {
                const char32_t c = characters[i];
                pen += static_cast<float>(atlas.kerning(face, size, previous, c));
                const Glyph g = atlas.glyph(face, size, c);
                // A glyph without ink adds no quad, but the pen still moves by its advance below.
                if (g.width > 0 && g.height > 0) {
                    const float x = pen + static_cast<float>(g.offsetX);
                    // The first inked glyph sets inkMin outright; taking the minimum with the
                    // initial 0 would lose a start to the right of the pen.
                    if (placed.empty()) inkMin = x;
                    inkMin = std::min(inkMin, x);
                    inkMax = std::max(inkMax, x + static_cast<float>(g.width));
                    placed.push_back({g, x});
                }
                pen += static_cast<float>(g.advance);
                previous = c;
            }
            float left = box.rect.x;
            if (box.alignment == TextAlignment::Center)
                left += (box.rect.width - line.width) / 2;
            else if (box.alignment == TextAlignment::Right)
                left += box.rect.width - line.width;
            // Whole pixels, so every glyph texel lands on one framebuffer pixel.
            left = std::round(left);
            if (box.wrap) {
                // Keep the overhang inside the rectangle too; when the line is wider than it,
                // the start of the line stays in view.
                const float right = box.rect.x + box.rect.width;
                // With right = 200, left = 190 and inkMax = 12, left becomes 188. floor here and
                // ceil below round away from the edge being corrected, so rounding cannot push ink
                // back over it. The left edge is handled last and so wins when both cannot fit.
                if (left + inkMax > right) left = std::floor(right - inkMax);
                if (left + inkMin < box.rect.x) left = std::ceil(box.rect.x - inkMin);
            }
            for (const PlacedGlyph& p : placed) {
                const Glyph& g = p.glyph;
                const Vec2 texel{static_cast<float>(g.atlasX), static_cast<float>(g.atlasY)};
                // Serves as both the quad's size in pixels and its extent in texels, which gives
                // the one-to-one mapping that nearest sampling relies on.
                const Vec2 size2{static_cast<float>(g.width), static_cast<float>(g.height)};
                batch.addTextured(
                    {left + p.x, top + static_cast<float>(g.offsetY), size2.x, size2.y}, texel,
                    texel + size2, color);
            }
            // Runs for empty lines too, so a blank line keeps its height.
            top += static_cast<float>(m.lineSkip);
        }
    }

    void buildWorld(const World& w) {
        // Set for drawMinimap's filter and cleared after the walk, so no pointer to the world is
        // kept between frames.
        world = &w;
        focused = focusedButton(w);
        for (const Canvas* canvas : Canvas::drawOrder(w))
            drawTree(canvas->object(), true);
        world = nullptr;
    }

    void beginFrame(int w, int h) {
        width = w;
        height = h;
        const Vec2 screen = Screen::size();
        // A 1920 x 1080 screen on a 960 x 720 framebuffer gives min(0.5, 0.667) = 0.5, so fonts,
        // gaps and outlines follow the tighter axis.
        pixelsPerUnit =
            std::min(static_cast<float>(w) / screen.x, static_cast<float>(h) / screen.y);
        // Drops what an earlier layout attempt left behind, so a repeated frame is not drawn twice
        // over.
        batch.clear();
    }

    // --- drawing ---------------------------------------------------------------------------

    void uploadAtlas() {
        // Writes to whatever texture is bound, so flush() binds the atlas texture before calling
        // this. The unpack alignment changed here is put back by SavedGlState.
        if (!atlas.dirty() && textureHeight == atlas.height()) return;
        // Rows are one byte per pixel; the default alignment of 4 would expect padding whenever
        // the width is not a multiple of 4.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // A new height needs new storage; otherwise the pixels are replaced in place. Only the
        // height is compared, which relies on the atlas width staying the same.
        if (textureHeight != atlas.height()) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED,
                         GL_UNSIGNED_BYTE, atlas.pixels());
            textureHeight = atlas.height();
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlas.width(), atlas.height(), GL_RED,
                            GL_UNSIGNED_BYTE, atlas.pixels());
        }
        atlas.markUploaded();
    }

    void flush() {
        if (batch.empty()) return;
        // Has to come before the first state change; its destructor puts everything back when this
        // function returns, after the draw call.
        SavedGlState saved;
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_BLEND);
        // Alpha uses GL_ONE as its source factor so an opaque framebuffer stays opaque: 0.5 drawn
        // over 1 gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        program.use();
        glActiveTexture(GL_TEXTURE0);
        // A sampler object left on unit 0 would override the texture's own nearest filtering.
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        uploadAtlas();
        glUniform2f(viewportLocation, static_cast<float>(width), static_cast<float>(height));
        // Read once the layout is finished, so the size matches the uploaded texture even if the
        // atlas grew during the frame.
        glUniform2f(atlasSizeLocation, static_cast<float>(atlas.width()),
                    static_cast<float>(atlas.height()));
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const std::vector<UiVertex>& v = batch.vertices();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(UiVertex)),
                     v.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
        batch.clear();
    }

    bool makeGlObjects() {
        // Built before the other objects because it is the one step here that can report failure;
        // on false no buffer or texture has been created.
        Result<ShaderProgram> built = ShaderProgram::build("ui", kVertexShader, kFragmentShader);
        if (!built) {
            logError("UI renderer: " + built.error().message);
            return false;
        }
        program = std::move(built.value());
        viewportLocation = program.location("uViewport");
        atlasSizeLocation = program.location("uAtlasSize");
        program.use();
        // A sampler uniform holds a texture unit number. The value stays with the program, so
        // setting it once is enough as long as flush() uses unit 0.
        glUniform1i(program.location("uAtlas"), 0);
        // The bindings touched in this function are reset to 0, not restored as in flush(), so a
        // caller has to bind its own again after init().
        glUseProgram(0);

        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        // Must be bound before the attribute calls: each glVertexAttribPointer records the current
        // array buffer in the vertex array.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Locations 0, 1 and 2 and their component counts have to agree with both UiVertex and the
        // inputs of kVertexShader.
        const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(UiVertex, r)));
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Glyphs are drawn texel for pixel at whole-pixel positions, so nearest sampling keeps
        // them crisp and the solid block exact.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The new texture has no storage yet; a height that differs from the atlas's makes
        // uploadAtlas allocate it.
        textureHeight = 0;
        return true;
    }
};

UiRenderer::UiRenderer() : state_(std::make_unique<State>()) {}

// Defined here, where State is complete, because unique_ptr cannot delete a type that is only
// declared.
UiRenderer::~UiRenderer() = default;

bool UiRenderer::init(const std::filesystem::path& fontFile) {
    if (state_->ready()) return true;
    // If an earlier call opened the font but failed on the shaders, the font is kept and only the
    // OpenGL part is tried again.
    if (!state_->atlas.isOpen()) {
        std::filesystem::path bold = fontFile;
        bold.replace_filename(fontFile.stem().string() + "-Bold" + fontFile.extension().string());
        std::error_code ec;
        // The error_code overload does not throw; a path that is missing or cannot be checked
        // leaves bold empty, so only the regular file is named to open().
        if (!std::filesystem::exists(bold, ec)) bold.clear();
        if (Result<void> opened = state_->atlas.open(fontFile, bold); !opened) {
            logError("UI renderer: " + opened.error().message);
            return false;
        }
    }
    return state_->makeGlObjects();
}

void UiRenderer::draw(const World& world, int width, int height) {
    if (!state_->ready() || width < 1 || height < 1) return;
    // A full atlas is cleared in the middle of laying out the frame, which leaves the glyphs
    // placed before that pointing at stale texels; laying out once more puts them right.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A generation that differs after the layout means the atlas was cleared meanwhile. The
        // loop stops after two attempts, and the second layout is drawn even if the atlas was
        // cleared again.
        const int generation = state_->atlas.generation();
        state_->beginFrame(width, height);
        state_->buildWorld(world);
        if (state_->atlas.generation() == generation) break;
    }
    state_->flush();
}

void UiRenderer::setPressedButton(Button* button) {
    state_->pressed = ComponentRef<Button>(button);
}

void UiRenderer::drawRect(float x, float y, float w, float h, const Color& color, int width,
                          int height) {
    if (!state_->ready() || width < 1 || height < 1) return;
    // Needs no second attempt: a flat rectangle samples the solid texel and asks the atlas for no
    // glyph.
    state_->beginFrame(width, height);
    state_->batch.addRect({x, y, w, h}, color);
    state_->flush();
}

void UiRenderer::drawText(float x, float y, float sizePx, std::string_view text, const Color& color,
                          int width, int height) {
    if (!state_->ready() || width < 1 || height < 1) return;
    const int size = std::max(1, static_cast<int>(std::lround(sizePx)));
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int generation = state_->atlas.generation();
        state_->beginFrame(width, height);
        // A box of zero size is enough: with left alignment, no wrapping and no vertical centring,
        // addText reads only its x and y.
        state_->addText(text, FontFace::Regular, size,
                        {{x, y, 0, 0}, TextAlignment::Left, false, false}, color);
        if (state_->atlas.generation() == generation) break;
    }
    state_->flush();
}

std::size_t UiRenderer::cachedGlyphCount() const {
    return state_->atlas.glyphCount();
}

}  // namespace tp
