/*
 * Tests a sphere against the terrain by visiting the grid cells under its horizontal extent,
 * skipping those whose height range is out of reach, and measuring the exact distance to both
 * triangles of the rest. It stops at the first triangle close enough. Only the surface counts, not
 * the ground beneath it: a sphere buried deeper than its reach gives false.
 */
#include "backends/bullet_physics/terrain_sphere.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

// The point of triangle abc nearest p (the usual region-by-region walk over the triangle's
// vertices, edges and face).
Vec3 closestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    // p lies behind a along both edges, so the corner itself is nearest; the tests for b and c
    // work alike.
    if (d1 <= 0 && d2 <= 0) return a;
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    // vc, vb and va are the unscaled weights of c, b and a for p projected onto the plane; one at
    // or below zero puts p on or beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    // The quotient is the position along ab. For ab = (4, 0, 0) and p above x = 1, d1 = 4 and d3 =
    // -12, giving 4 / 16 = 0.25.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // All three weights are positive here, so the projection falls inside the face and dividing by
    // their sum makes them add up to 1.
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

bool sphereReachesTerrain(const HeightGrid& grid, const Vec3& centre, float radius, float margin) {
    const float reach = radius + margin;
    const float s = grid.spacing();
    const Vec3& origin = grid.origin();
    const int w = grid.width();
    const int d = grid.depth();
    const double fx0 = (double(centre.x) - reach - origin.x) / s;
    const double fx1 = (double(centre.x) + reach - origin.x) / s;
    const double fz0 = (double(centre.z) - reach - origin.z) / s;
    const double fz1 = (double(centre.z) + reach - origin.z) / s;
    // The negated form also rejects NaN coordinates before they are cast to int.
    if (!(fx1 >= 0 && fz1 >= 0 && fx0 <= w - 1 && fz0 <= d - 1)) return false;
    const int x0 = std::max(0, static_cast<int>(std::floor(fx0)));
    const int z0 = std::max(0, static_cast<int>(std::floor(fz0)));
    // Cells end at w - 2. A sphere whose reach just touches the far edge has x0 = w - 1, so the
    // loop is empty, which agrees with the strict distance test below.
    const int x1 = std::min(w - 2, static_cast<int>(std::floor(fx1)));
    const int z1 = std::min(d - 2, static_cast<int>(std::floor(fz1)));
    const float* h = grid.data();
    auto corner = [&](int ix, int iz) {
        return Vec3(origin.x + ix * s,
                    origin.y + h[static_cast<std::size_t>(iz) * static_cast<std::size_t>(w) + ix],
                    origin.z + iz * s);
    };
    const float reach2 = reach * reach;
    for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
            const Vec3 p00 = corner(ix, iz), p10 = corner(ix + 1, iz);
            const Vec3 p01 = corner(ix, iz + 1), p11 = corner(ix + 1, iz + 1);
            const float low = std::min({p00.y, p10.y, p01.y, p11.y});
            const float high = std::max({p00.y, p10.y, p01.y, p11.y});
            // Both triangles stay between their corners' heights, so a vertical gap beyond reach
            // rules out the whole cell.
            if (low > centre.y + reach || high < centre.y - reach) continue;
            // The split HeightGrid and Bullet's heightfield use: along (ix, iz + 1)-(ix + 1, iz).
            for (const Vec3& q : {closestOnTriangle(centre, p00, p01, p10),
                                  closestOnTriangle(centre, p10, p01, p11)}) {
                const Vec3 gap = q - centre;
                // Comparing squared lengths avoids a square root per triangle.
                if (glm::dot(gap, gap) < reach2) return true;
            }
        }
    }
    return false;
}

}  // namespace tp
