// UiBatch: the triangles of one UI draw, collected on the CPU and drawn with one call.
//
// Every vertex carries its framebuffer position (pixels, y down), a texel position in the
// glyph atlas and a colour. Flat shapes sample the atlas's solid white texel, so shapes and
// text share one texture and one shader and keep their order. Texel positions are in atlas
// pixels, not 0..1, so glyphs added to a growing atlas in the middle of a frame stay right.
#pragma once

#include <vector>

#include "backends/gl_render/ui_shapes.h"
#include "engine/math.h"
#include "engine/ui/layout.h"

namespace tp {

struct UiVertex {
    float x, y;        // framebuffer pixels, y down
    float u, v;        // atlas texels
    float r, g, b, a;  // 0..1, not premultiplied
};

class UiBatch {
  public:
    // The atlas texel whose coverage is 1, sampled by every flat shape.
    explicit UiBatch(Vec2 solidTexel = {0.5f, 0.5f}) : solid_(solidTexel) {}

    void clear() { vertices_.clear(); }
    bool empty() const { return vertices_.empty(); }
    const std::vector<UiVertex>& vertices() const { return vertices_; }

    void addRect(const PixelRect& rect, const Color& color);
    // A rectangle shaded from top to bottom.
    void addGradientRect(const PixelRect& rect, const Color& top, const Color& bottom);
    // A convex polygon, drawn as a fan from its first corner.
    void addPolygon(const Polygon& polygon, const Color& color);
    // A frame of the given thickness drawn inside rect's edges.
    void addFrame(const PixelRect& rect, float thickness, const Color& color);
    // A glyph: rect on screen showing the atlas texels from (u0, v0) to (u1, v1).
    void addTextured(const PixelRect& rect, Vec2 texelMin, Vec2 texelMax, const Color& color);

  private:
    void vertex(Vec2 p, Vec2 texel, const Color& c);

    Vec2 solid_;
    std::vector<UiVertex> vertices_;
};

}  // namespace tp
