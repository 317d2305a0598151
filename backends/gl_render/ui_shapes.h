// The flat shapes the UI is drawn from, as convex polygons in framebuffer pixels (y down):
// rectangles with rounded corners, ellipses, and the parts of them a fill shows (horizontal
// from the left edge, radial clockwise from the top). Pure geometry, no OpenGL.
//
// Polygons list their corners in order around the shape; every function here takes and
// returns convex polygons, which a triangle fan then draws. Cost: linear in the corners.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/ui/layout.h"

namespace tp {

using Polygon = std::vector<Vec2>;

// A rectangle whose corners are quarter circles of radius (clamped to half the shorter side;
// 0 gives the plain rectangle). segmentsPerCorner 0 picks a count for the radius; a fixed count
// always gives 4 * (count + 1) corners, even for radius 0, so two outlines of the same count
// pair up corner by corner (an edge ring is drawn between them).
Polygon roundedRectPolygon(const PixelRect& rect, float radius, int segmentsPerCorner = 0);
// The corner counts the two functions above pick on their own.
int cornerSegments(float radius);
int ellipseSegments(const PixelRect& rect);
// The ellipse inscribed in the rectangle; segments 0 picks a count for its size.
Polygon ellipsePolygon(const PixelRect& rect, int segments = 0);
// The part of the polygon where dot(p - point, normal) >= 0; empty when nothing is left.
Polygon clipToHalfPlane(const Polygon& polygon, Vec2 point, Vec2 normal);
// The part of the polygon left of x = rect.x + fraction * rect.width (fraction 0..1).
Polygon horizontalFill(const Polygon& polygon, const PixelRect& rect, float fraction);
// The part of the polygon inside the pie that starts at the top of centre and sweeps clockwise
// over fraction (0..1) of a full turn, as one or two convex pieces.
std::vector<Polygon> radialFill(const Polygon& polygon, Vec2 centre, float fraction);
// The area of a polygon in square pixels (for tests and checks).
float polygonArea(const Polygon& polygon);
// The rectangle of the given aspect (width over height) that fits centred inside rect.
PixelRect fitAspect(const PixelRect& rect, float aspect);

}  // namespace tp
