// The UI's pictures, drawn from code: there are no image files, so each sprite name the scenes
// use maps to a flat shape with a fill colour and an edge, and each texture name to a small
// procedural picture. Colours from scene data multiply these.
//
// Sprites: "" a plain rectangle of the image's colour; "panel" a dark rounded panel with a warm
// edge; "ad_panel" a slate rounded panel; "button" an amber rounded button; "level_button" a
// green disc; "bar" a light pill over a faint track (a progress bar); "toggle_on" and
// "toggle_off" green and grey pills; "circle" and "dot" white discs; "marker" a red disc with a
// white edge; "wolf_grey", "wolf_brown", "wolf_white" and "wolf_black" a wolf's head in that
// coat on a dark medallion with a warm rim (drawn whole, whatever the fill). Any other name draws a
// rounded rectangle of the image's colour (the renderer reports the name once).
// Textures: "" a plain rectangle of the colour; "loading" a dusk sky over a tree line;
// "sim_ad_icon" the simulated advertiser's logo (a sun over two peaks and a lake on a rounded
// tile) and "sim_ad_choices" the badge that marks a native ad (an "i" on an amber disc), the
// pictures the simulated ad network names. Any other name draws a plain rectangle of the colour.
#pragma once

#include <string_view>

#include "backends/gl_render/ui_geometry.h"
#include "engine/math.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"

namespace tp {

enum class SpriteShape { Rect, Rounded, Pill, Ellipse, WolfHead };

struct SpriteStyle {
    SpriteShape shape = SpriteShape::Rect;
    Color fill;
    Color edge;
    float edgeWidth = 0;     // UI units; 0 for none
    float cornerRadius = 0;  // UI units, for Rounded
    float aspect = 0;        // natural width over height for preserveAspect; 0 stretches anyway
    bool track = false;      // a partial fill shows the rest of the shape faintly
};

// The look of a sprite name; known is set false for a name outside the list above.
const SpriteStyle& spriteStyle(std::string_view name, bool* known = nullptr);
// The looks of a slider: its track and its filled part.
const SpriteStyle& sliderTrackStyle();
const SpriteStyle& sliderFillStyle();

// Draws a sprite in rect (framebuffer pixels) tinted by tint, showing the part that fill
// (0..1) and method select; pixelsPerUnit scales edges and corners with the UI.
void drawSprite(UiBatch& batch, const SpriteStyle& style, const PixelRect& rect, const Color& tint,
                FillMethod method, float fill, float pixelsPerUnit);

// Draws a named texture stretched over rect, tinted; known is set false for an unknown name.
void drawTexture(UiBatch& batch, std::string_view name, const PixelRect& rect, const Color& tint,
                 bool* known = nullptr);

// Colour arithmetic shared by the UI's looks.
Color multiply(const Color& a, const Color& b);

}  // namespace tp
