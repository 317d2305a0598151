/*
 * Works out the eight world corners of a rotated box once and derives its bounds, ground outline
 * and triangles from them. The outline is a convex hull over the ground plane, where the y of a
 * Vec2 holds world z.
 */
#include "backends/detour_navigation/nav_box_shape.h"

#include <algorithm>

namespace tp {

namespace {

// Cross product of (a - o) and (b - o) on the ground plane: > 0 when o, a, b turn left.
float turn(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Andrew's monotone chain; collinear and repeated points are dropped.
std::vector<Vec2> convexHull(std::vector<Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    // Corners stacked above each other, as in an unrotated box, project to equal points: eight
    // become four.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) return points;
    std::vector<Vec2> hull(points.size() * 2);
    std::size_t k = 0;
    for (const Vec2& p : points) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // Returns from the second-last point to the first; upperStart keeps the lower chain's end
    // point from being popped.
    for (std::size_t i = points.size() - 1, upperStart = k + 1; i-- > 0;) {
        while (k >= upperStart && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The way back ends on the first point again, so that copy goes. Points all on one line leave
    // just their two ends.
    hull.resize(k - 1);
    return hull;
}

}  // namespace

NavBoxShape shapeOfBox(const NavBox& box) {
    // A quaternion that is not of unit length would distort the box as well as turn it.
    const Quat rotation = glm::normalize(box.rotation);
    std::array<Vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const Vec3 sign{(i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f};
        corners[i] = box.center + rotation * (sign * box.halfExtents);
    }

    NavBoxShape shape;
    shape.min = shape.max = corners[0];
    std::vector<Vec2> ground;
    for (const Vec3& c : corners) {
        shape.min = glm::min(shape.min, c);
        shape.max = glm::max(shape.max, c);
        ground.emplace_back(c.x, c.z);
    }
    // Runs after the corner loop because each outline point takes the final min.y.
    for (const Vec2& p : convexHull(std::move(ground))) {
        shape.outline.insert(shape.outline.end(), {p.x, shape.min.y, p.y});
    }

    // Corner index bits: 1 = +x, 2 = +y, 4 = +z. Each face is a quad of four corners.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    std::size_t out = 0;
    for (const auto& face : kFaces) {
        // Fans the quad from its first corner: 0, 2, 6, 4 gives triangles 0, 2, 6 and 0, 6, 4.
        for (int tri : {0, 1}) {
            const int ids[3] = {face[0], face[1 + tri], face[2 + tri]};
            for (int id : ids) {
                shape.triangles[out++] = corners[id].x;
                shape.triangles[out++] = corners[id].y;
                shape.triangles[out++] = corners[id].z;
            }
        }
    }
    return shape;
}

}  // namespace tp
