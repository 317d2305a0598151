/*
 * Turns rectangles, polygons, frames and glyph quads into a flat list of triangles with no index
 * buffer. Each shape goes through vertex(), which appends to vertices_, so the order of calls is
 * the drawing order. Flat shapes pass solid_ as their texel; addTextured takes its texels from the
 * caller.
 */
#include "backends/gl_render/ui_geometry.h"

#include <algorithm>

namespace tp {

void UiBatch::vertex(Vec2 p, Vec2 texel, const Color& c) {
    vertices_.push_back({p.x, p.y, texel.x, texel.y, c.r, c.g, c.b, c.a});
}

void UiBatch::addRect(const PixelRect& rect, const Color& color) {
    addGradientRect(rect, color, color);
}

void UiBatch::addGradientRect(const PixelRect& rect, const Color& top, const Color& bottom) {
    if (rect.width <= 0 || rect.height <= 0) return;
    const Vec2 tl{rect.x, rect.y};
    const Vec2 tr{rect.x + rect.width, rect.y};
    const Vec2 br{rect.x + rect.width, rect.y + rect.height};
    const Vec2 bl{rect.x, rect.y + rect.height};
    vertex(tl, solid_, top);
    vertex(tr, solid_, top);
    vertex(br, solid_, bottom);
    vertex(tl, solid_, top);
    vertex(br, solid_, bottom);
    vertex(bl, solid_, bottom);
}

void UiBatch::addPolygon(const Polygon& polygon, const Color& color) {
    // Writing i + 1 < size() avoids unsigned wrap on an empty polygon; n corners give n - 2
    // triangles.
    for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
        vertex(polygon[0], solid_, color);
        vertex(polygon[i], solid_, color);
        vertex(polygon[i + 1], solid_, color);
    }
}

void UiBatch::addFrame(const PixelRect& rect, float thickness, const Color& color) {
    // A 10 x 4 rectangle with thickness 3 gets t = 2: the top and bottom strips fill it without
    // overlapping.
    const float t = std::min(thickness, std::min(rect.width, rect.height) / 2);
    if (t <= 0) return;
    addRect({rect.x, rect.y, rect.width, t}, color);
    addRect({rect.x, rect.y + rect.height - t, rect.width, t}, color);
    // The side strips leave out the corners, so a translucent colour is not blended twice there.
    addRect({rect.x, rect.y + t, t, rect.height - 2 * t}, color);
    addRect({rect.x + rect.width - t, rect.y + t, t, rect.height - 2 * t}, color);
}

void UiBatch::addTextured(const PixelRect& rect, Vec2 texelMin, Vec2 texelMax, const Color& color) {
    const Vec2 tl{rect.x, rect.y};
    const Vec2 tr{rect.x + rect.width, rect.y};
    const Vec2 br{rect.x + rect.width, rect.y + rect.height};
    const Vec2 bl{rect.x, rect.y + rect.height};
    vertex(tl, texelMin, color);
    vertex(tr, {texelMax.x, texelMin.y}, color);
    vertex(br, texelMax, color);
    vertex(tl, texelMin, color);
    vertex(br, texelMax, color);
    vertex(bl, {texelMin.x, texelMax.y}, color);
}

}  // namespace tp
