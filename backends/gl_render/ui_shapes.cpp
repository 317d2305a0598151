#include "backends/gl_render/ui_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tp {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Enough corners that an arc looks round at its size without wasting vertices on tiny ones.
int arcSegments(float radius, int minimum, int maximum) {
    return std::clamp(static_cast<int>(std::ceil(radius / 2)), minimum, maximum);
}

// The direction of the pie's edge after a clockwise turn of angle radians from the top, on a
// screen whose y grows downwards.
Vec2 clockwiseFromTop(float angle) {
    return {std::sin(angle), -std::cos(angle)};
}

// The inward normal of the half-plane holding the points clockwise of the edge direction
// (within half a turn), for a screen with y down.
Vec2 clockwiseSide(Vec2 edge) {
    return {-edge.y, edge.x};
}

}  // namespace

int cornerSegments(float radius) {
    return arcSegments(radius, 3, 16);
}

int ellipseSegments(const PixelRect& rect) {
    return arcSegments(std::max(rect.width, rect.height), 16, 96);
}

Polygon roundedRectPolygon(const PixelRect& rect, float radius, int segmentsPerCorner) {
    const float r = std::clamp(radius, 0.0f, std::max(0.0f, std::min(rect.width, rect.height) / 2));
    if (segmentsPerCorner <= 0 && r <= 0.5f) {
        return {{rect.x, rect.y},
                {rect.x + rect.width, rect.y},
                {rect.x + rect.width, rect.y + rect.height},
                {rect.x, rect.y + rect.height}};
    }
    const int segments = segmentsPerCorner > 0 ? segmentsPerCorner : cornerSegments(r);
    // Corner centres in drawing order: top-right, bottom-right, bottom-left, top-left; each arc
    // starts where the previous side ends, so the outline goes round clockwise on screen.
    const Vec2 centres[4] = {{rect.x + rect.width - r, rect.y + r},
                             {rect.x + rect.width - r, rect.y + rect.height - r},
                             {rect.x + r, rect.y + rect.height - r},
                             {rect.x + r, rect.y + r}};
    Polygon out;
    out.reserve(static_cast<std::size_t>(4 * (segments + 1)));
    for (int corner = 0; corner < 4; ++corner) {
        const float start = -kPi / 2 + static_cast<float>(corner) * kPi / 2;
        for (int i = 0; i <= segments; ++i) {
            const float a =
                start + (kPi / 2) * static_cast<float>(i) / static_cast<float>(segments);
            out.push_back(centres[corner] + r * Vec2{std::cos(a), std::sin(a)});
        }
    }
    return out;
}

Polygon ellipsePolygon(const PixelRect& rect, int segments) {
    const Vec2 centre{rect.x + rect.width / 2, rect.y + rect.height / 2};
    const Vec2 radii{std::max(0.0f, rect.width / 2), std::max(0.0f, rect.height / 2)};
    if (segments <= 0) segments = ellipseSegments(rect);
    Polygon out;
    out.reserve(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        out.push_back(centre + radii * Vec2{std::cos(a), std::sin(a)});
    }
    return out;
}

Polygon clipToHalfPlane(const Polygon& polygon, Vec2 point, Vec2 normal) {
    // One pass of polygon clipping against a single edge: keep the corners inside and add the
    // crossing point wherever a side passes from inside to outside or back.
    Polygon out;
    if (polygon.empty()) return out;
    out.reserve(polygon.size() + 2);
    auto side = [&](Vec2 p) { return glm::dot(p - point, normal); };
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[(i + 1) % polygon.size()];
        const float sa = side(a);
        const float sb = side(b);
        if (sa >= 0) out.push_back(a);
        if ((sa >= 0) != (sb >= 0)) out.push_back(a + (b - a) * (sa / (sa - sb)));
    }
    if (out.size() < 3) out.clear();
    return out;
}

Polygon horizontalFill(const Polygon& polygon, const PixelRect& rect, float fraction) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    if (f >= 1) return polygon;
    if (f <= 0) return {};
    return clipToHalfPlane(polygon, {rect.x + rect.width * f, 0}, {-1, 0});
}

std::vector<Polygon> radialFill(const Polygon& polygon, Vec2 centre, float fraction) {
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    if (f >= 1) return {polygon};
    if (f <= 0) return {};
    // A pie of up to half a turn is the meeting of two half-planes through the centre, which
    // keeps the result convex. A larger pie is the right half plus the rest of the sweep.
    auto wedge = [&](float from, float to) {
        const Vec2 start = clockwiseFromTop(from);
        const Vec2 end = clockwiseFromTop(to);
        Polygon piece = clipToHalfPlane(polygon, centre, clockwiseSide(start));
        return clipToHalfPlane(piece, centre, -clockwiseSide(end));
    };
    std::vector<Polygon> pieces;
    const float sweep = 2 * kPi * f;
    if (sweep <= kPi) {
        pieces.push_back(wedge(0, sweep));
    } else {
        pieces.push_back(wedge(0, kPi));
        pieces.push_back(wedge(kPi, sweep));
    }
    std::erase_if(pieces, [](const Polygon& p) { return p.empty(); });
    return pieces;
}

float polygonArea(const Polygon& polygon) {
    float twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vec2 a = polygon[i];
        const Vec2 b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::abs(twice) / 2;
}

PixelRect fitAspect(const PixelRect& rect, float aspect) {
    if (!(aspect > 0) || rect.width <= 0 || rect.height <= 0) return rect;
    float width = rect.width;
    float height = width / aspect;
    if (height > rect.height) {
        height = rect.height;
        width = height * aspect;
    }
    return {rect.x + (rect.width - width) / 2, rect.y + (rect.height - height) / 2, width, height};
}

}  // namespace tp
