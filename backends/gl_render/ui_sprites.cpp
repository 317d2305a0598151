#include "backends/gl_render/ui_sprites.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tp {

namespace {

// The warm rim of a portrait medallion.
constexpr Color kRim{0.86f, 0.62f, 0.30f, 1};

struct NamedStyle {
    std::string_view name;
    SpriteStyle style;
};

// Colours of the game's own UI: warm wood and forest tones over dark, calm panels.
const std::array<NamedStyle, 15>& namedStyles() {
    static const std::array<NamedStyle, 15> styles{{
        {"", {SpriteShape::Rect, {1, 1, 1, 1}, {}, 0, 0, 0, false}},
        {"panel",
         {SpriteShape::Rounded,
          {0.09f, 0.11f, 0.15f, 0.95f},
          {0.62f, 0.48f, 0.30f, 1},
          3,
          18,
          16.0f / 9.0f,
          false}},
        {"ad_panel",
         {SpriteShape::Rounded,
          {0.18f, 0.22f, 0.28f, 0.96f},
          {0.80f, 0.80f, 0.76f, 1},
          2,
          12,
          3.2f,
          false}},
        {"button",
         {SpriteShape::Rounded,
          {0.86f, 0.56f, 0.22f, 1},
          {0.45f, 0.26f, 0.08f, 1},
          3,
          16,
          10.0f / 3.0f,
          false}},
        {"level_button",
         {SpriteShape::Ellipse,
          {0.27f, 0.56f, 0.33f, 1},
          {0.12f, 0.29f, 0.16f, 1},
          4,
          0,
          1,
          false}},
        {"bar", {SpriteShape::Pill, {0.96f, 0.82f, 0.38f, 1}, {}, 0, 0, 800.0f / 24.0f, true}},
        {"toggle_on",
         {SpriteShape::Pill,
          {0.30f, 0.72f, 0.38f, 1},
          {0.14f, 0.38f, 0.18f, 1},
          3,
          0,
          160.0f / 72.0f,
          false}},
        {"toggle_off",
         {SpriteShape::Pill,
          {0.50f, 0.50f, 0.54f, 1},
          {0.28f, 0.28f, 0.30f, 1},
          3,
          0,
          160.0f / 72.0f,
          false}},
        {"circle", {SpriteShape::Ellipse, {1, 1, 1, 1}, {}, 0, 0, 1, false}},
        {"dot", {SpriteShape::Ellipse, {1, 1, 1, 1}, {}, 0, 0, 1, false}},
        {"marker", {SpriteShape::Ellipse, {0.92f, 0.30f, 0.20f, 1}, {1, 1, 1, 1}, 3, 0, 1, false}},
        // The wolves' portraits: the fill is the coat, the edge the medallion's rim.
        {"wolf_grey", {SpriteShape::WolfHead, {0.56f, 0.57f, 0.60f, 1}, kRim, 3, 0, 1, false}},
        {"wolf_brown", {SpriteShape::WolfHead, {0.50f, 0.34f, 0.20f, 1}, kRim, 3, 0, 1, false}},
        {"wolf_white", {SpriteShape::WolfHead, {0.93f, 0.93f, 0.90f, 1}, kRim, 3, 0, 1, false}},
        {"wolf_black", {SpriteShape::WolfHead, {0.13f, 0.13f, 0.15f, 1}, kRim, 3, 0, 1, false}},
    }};
    return styles;
}

const SpriteStyle kUnknownStyle{SpriteShape::Rounded, {1, 1, 1, 1}, {}, 0, 8, 0, false};
const SpriteStyle kSliderTrack{SpriteShape::Pill, {0.05f, 0.05f, 0.06f, 0.6f}, {}, 0, 0, 0, false};
const SpriteStyle kSliderFill{SpriteShape::Pill, {0.42f, 0.82f, 0.36f, 1}, {}, 0, 0, 0, false};

PixelRect inset(const PixelRect& rect, float by) {
    const float b = std::min(by, std::min(rect.width, rect.height) / 2);
    return {rect.x + b, rect.y + b, rect.width - 2 * b, rect.height - 2 * b};
}

// The outline of the shape in rect, with a corner count the edge ring can pair up with.
Polygon outline(SpriteShape shape, const PixelRect& rect, float radius, int segments) {
    switch (shape) {
        case SpriteShape::Rect:
            return roundedRectPolygon(rect, 0, segments);
        case SpriteShape::Rounded:
            return roundedRectPolygon(rect, radius, segments);
        case SpriteShape::Pill:
            return roundedRectPolygon(rect, std::min(rect.width, rect.height) / 2, segments);
        case SpriteShape::Ellipse:
        case SpriteShape::WolfHead:
            return ellipsePolygon(rect, segments);
    }
    return {};
}

int segmentsFor(SpriteShape shape, const PixelRect& rect, float radius) {
    switch (shape) {
        case SpriteShape::Rect:
            return 1;
        case SpriteShape::Rounded:
            return cornerSegments(radius);
        case SpriteShape::Pill:
            return cornerSegments(std::min(rect.width, rect.height) / 2);
        case SpriteShape::Ellipse:
        case SpriteShape::WolfHead:
            return ellipseSegments(rect);
    }
    return 1;
}

// Draws the part of a convex piece the fill shows.
void emitFilled(UiBatch& batch, const Polygon& piece, const PixelRect& rect, FillMethod method,
                float fill, const Color& color) {
    switch (method) {
        case FillMethod::None:
            batch.addPolygon(piece, color);
            return;
        case FillMethod::Horizontal:
            batch.addPolygon(horizontalFill(piece, rect, fill), color);
            return;
        case FillMethod::Radial: {
            const Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
            for (const Polygon& p : radialFill(piece, centre, fill))
                batch.addPolygon(p, color);
            return;
        }
    }
}

Color mixed(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

// A wolf's head seen from the front on a dark medallion with a rim: two ears, the face, a
// lighter muzzle, amber eyes and a dark nose, each piece convex. Points are in the unit square
// of rect, y down.
void drawWolfHead(UiBatch& batch, const SpriteStyle& style, const PixelRect& rect,
                  const Color& tint, float pixelsPerUnit) {
    auto at = [&](float u, float v) {
        return Vec2{rect.x + rect.width * u, rect.y + rect.height * v};
    };
    auto disc = [&](float u, float v, float r, const Color& c) {
        const PixelRect d{rect.x + rect.width * (u - r), rect.y + rect.height * (v - r),
                          rect.width * 2 * r, rect.height * 2 * r};
        batch.addPolygon(ellipsePolygon(d), multiply(c, tint));
    };
    const float edge = std::min(style.edgeWidth * pixelsPerUnit, rect.width * 0.2f);
    batch.addPolygon(ellipsePolygon(rect), multiply(style.edge, tint));
    batch.addPolygon(ellipsePolygon(inset(rect, edge)), multiply({0.10f, 0.12f, 0.16f, 1}, tint));
    const Color coat = multiply(style.fill, tint);
    const Color innerEar = multiply(mixed(style.fill, {0, 0, 0, 1}, 0.45f), tint);
    const Color muzzle = multiply(mixed(style.fill, {1, 1, 1, 1}, 0.35f), tint);
    batch.addPolygon({at(0.22f, 0.44f), at(0.29f, 0.12f), at(0.46f, 0.33f)}, coat);
    batch.addPolygon({at(0.54f, 0.33f), at(0.71f, 0.12f), at(0.78f, 0.44f)}, coat);
    batch.addPolygon({at(0.27f, 0.38f), at(0.30f, 0.21f), at(0.39f, 0.32f)}, innerEar);
    batch.addPolygon({at(0.61f, 0.32f), at(0.70f, 0.21f), at(0.73f, 0.38f)}, innerEar);
    batch.addPolygon({at(0.22f, 0.42f), at(0.40f, 0.29f), at(0.60f, 0.29f), at(0.78f, 0.42f),
                      at(0.74f, 0.62f), at(0.58f, 0.82f), at(0.42f, 0.82f), at(0.26f, 0.62f)},
                     coat);
    batch.addPolygon({at(0.41f, 0.58f), at(0.59f, 0.58f), at(0.56f, 0.84f), at(0.44f, 0.84f)},
                     muzzle);
    disc(0.39f, 0.49f, 0.04f, {0.96f, 0.74f, 0.28f, 1});
    disc(0.61f, 0.49f, 0.04f, {0.96f, 0.74f, 0.28f, 1});
    disc(0.50f, 0.81f, 0.05f, {0.05f, 0.05f, 0.06f, 1});
}

Color withAlpha(const Color& c, float alpha) {
    return {c.r, c.g, c.b, c.a * alpha};
}

}  // namespace

Color multiply(const Color& a, const Color& b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

const SpriteStyle& spriteStyle(std::string_view name, bool* known) {
    for (const NamedStyle& s : namedStyles()) {
        if (s.name == name) {
            if (known) *known = true;
            return s.style;
        }
    }
    if (known) *known = false;
    return kUnknownStyle;
}

const SpriteStyle& sliderTrackStyle() {
    return kSliderTrack;
}

const SpriteStyle& sliderFillStyle() {
    return kSliderFill;
}

void drawSprite(UiBatch& batch, const SpriteStyle& style, const PixelRect& rect, const Color& tint,
                FillMethod method, float fill, float pixelsPerUnit) {
    if (rect.width <= 0 || rect.height <= 0) return;
    if (style.shape == SpriteShape::WolfHead) {
        drawWolfHead(batch, style, rect, tint, pixelsPerUnit);
        return;
    }
    const float f = method == FillMethod::None ? 1 : std::clamp(fill, 0.0f, 1.0f);
    const float radius = style.cornerRadius * pixelsPerUnit;
    const int segments = segmentsFor(style.shape, rect, radius);
    const Polygon outer = outline(style.shape, rect, radius, segments);
    const Color fillColor = multiply(style.fill, tint);

    if (style.track && f < 1) batch.addPolygon(outer, withAlpha(fillColor, 0.28f));
    if (f <= 0) return;

    const float edge = style.edgeWidth * pixelsPerUnit;
    if (edge <= 0) {
        emitFilled(batch, outer, rect, method, f, fillColor);
        return;
    }
    // The edge is a ring between the outline and an inset copy of it, so a see-through body
    // does not show the edge colour through it. Each quad of the ring is convex and is filled on
    // its own.
    const PixelRect innerRect = inset(rect, edge);
    const Polygon inner = outline(style.shape, innerRect, std::max(0.0f, radius - edge), segments);
    emitFilled(batch, inner, rect, method, f, fillColor);
    const Color edgeColor = multiply(style.edge, tint);
    if (inner.size() != outer.size()) return;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const std::size_t j = (i + 1) % outer.size();
        emitFilled(batch, {outer[i], outer[j], inner[j], inner[i]}, rect, method, f, edgeColor);
    }
}

namespace {

// A point of rect given in fractions of its size (0,0 top left).
Vec2 at(const PixelRect& rect, float fx, float fy) {
    return {rect.x + rect.width * fx, rect.y + rect.height * fy};
}

PixelRect part(const PixelRect& rect, float fx, float fy, float fw, float fh) {
    return {rect.x + rect.width * fx, rect.y + rect.height * fy, rect.width * fw, rect.height * fh};
}

// Dusk over the forest: a sky shading from deep blue to amber, and a row of dark fir
// silhouettes of varying height along the bottom third.
void drawLoading(UiBatch& batch, const PixelRect& rect, const Color& tint) {
    batch.addGradientRect(rect, multiply({0.10f, 0.14f, 0.30f, 1}, tint),
                          multiply({0.92f, 0.58f, 0.30f, 1}, tint));
    const Color fir = multiply({0.05f, 0.09f, 0.07f, 1}, tint);
    const float ground = rect.y + rect.height * 0.82f;
    batch.addRect({rect.x, ground, rect.width, rect.y + rect.height - ground}, fir);
    const int trees = 24;
    const float step = rect.width / static_cast<float>(trees);
    for (int i = 0; i < trees; ++i) {
        // A fixed wobble instead of randomness, so every loading screen looks the same.
        const float h =
            rect.height * (0.16f + 0.10f * std::abs(std::sin(static_cast<float>(i) * 2.3f)));
        const float cx = rect.x + step * (static_cast<float>(i) + 0.5f);
        batch.addPolygon(
            {{cx, ground - h}, {cx + step * 0.7f, ground + 1}, {cx - step * 0.7f, ground + 1}},
            fir);
    }
}

// The simulated advertiser's logo: a morning sky over two peaks, a sun above them and a lake
// below, on a rounded tile.
void drawAdIcon(UiBatch& batch, const PixelRect& rect, const Color& tint) {
    const float side = std::min(rect.width, rect.height);
    const float radius = side * 0.18f;
    const int segments = cornerSegments(radius);
    batch.addPolygon(roundedRectPolygon(rect, radius, segments),
                     multiply({0.95f, 0.93f, 0.86f, 1}, tint));
    const PixelRect tile = inset(rect, side * 0.05f);
    const float inner = std::max(0.0f, radius - side * 0.05f);
    // The sky: two bands of the rounded tile, shading towards the horizon.
    const Polygon sky = roundedRectPolygon(tile, inner, segments);
    batch.addPolygon(clipToHalfPlane(sky, at(tile, 0, 0.35f), {0, -1}),
                     multiply({0.20f, 0.46f, 0.78f, 1}, tint));
    batch.addPolygon(clipToHalfPlane(clipToHalfPlane(sky, at(tile, 0, 0.35f), {0, 1}),
                                     at(tile, 0, 0.72f), {0, -1}),
                     multiply({0.50f, 0.72f, 0.90f, 1}, tint));
    batch.addPolygon(clipToHalfPlane(sky, at(tile, 0, 0.72f), {0, 1}),
                     multiply({0.12f, 0.36f, 0.52f, 1}, tint));
    batch.addPolygon(ellipsePolygon(part(tile, 0.58f, 0.10f, 0.26f, 0.26f)),
                     multiply({1.0f, 0.80f, 0.26f, 1}, tint));
    // The peaks, the far one lighter, with a snow cap on the near one.
    batch.addPolygon({at(tile, 0.02f, 0.72f), at(tile, 0.30f, 0.30f), at(tile, 0.60f, 0.72f)},
                     multiply({0.30f, 0.52f, 0.40f, 1}, tint));
    batch.addPolygon({at(tile, 0.30f, 0.72f), at(tile, 0.62f, 0.22f), at(tile, 0.98f, 0.72f)},
                     multiply({0.16f, 0.38f, 0.26f, 1}, tint));
    batch.addPolygon({at(tile, 0.62f, 0.22f), at(tile, 0.72f, 0.38f), at(tile, 0.52f, 0.38f)},
                     multiply({0.96f, 0.97f, 1.0f, 1}, tint));
    // Light on the water.
    batch.addRect(part(tile, 0.22f, 0.80f, 0.30f, 0.035f), multiply({0.85f, 0.92f, 1, 1}, tint));
    batch.addRect(part(tile, 0.56f, 0.87f, 0.22f, 0.035f), multiply({0.85f, 0.92f, 1, 1}, tint));
}

// The badge that marks the panel as an ad: an "i" for "about this ad" on an amber disc with a
// light ring.
void drawAdBadge(UiBatch& batch, const PixelRect& rect, const Color& tint) {
    const float side = std::min(rect.width, rect.height);
    const PixelRect disc{rect.x + (rect.width - side) / 2, rect.y + (rect.height - side) / 2, side,
                         side};
    batch.addPolygon(ellipsePolygon(disc), multiply({0.97f, 0.95f, 0.90f, 1}, tint));
    batch.addPolygon(ellipsePolygon(inset(disc, std::max(1.0f, side * 0.10f))),
                     multiply({0.86f, 0.52f, 0.16f, 1}, tint));
    const Color letter = multiply({0.12f, 0.10f, 0.08f, 1}, tint);
    batch.addPolygon(ellipsePolygon(part(disc, 0.42f, 0.20f, 0.16f, 0.16f)), letter);
    batch.addRect(part(disc, 0.43f, 0.42f, 0.14f, 0.38f), letter);
}

}  // namespace

void drawTexture(UiBatch& batch, std::string_view name, const PixelRect& rect, const Color& tint,
                 bool* known) {
    const bool drawn = name == "loading" || name == "sim_ad_icon" || name == "sim_ad_choices";
    if (known) *known = name.empty() || drawn;
    if (rect.width <= 0 || rect.height <= 0) return;
    if (name == "loading")
        drawLoading(batch, rect, tint);
    else if (name == "sim_ad_icon")
        drawAdIcon(batch, rect, tint);
    else if (name == "sim_ad_choices")
        drawAdBadge(batch, rect, tint);
    else
        batch.addRect(rect, tint);
}

}  // namespace tp
