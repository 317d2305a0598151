/*
 * Condenses a height grid into one number per cell, the upward normal component of its steeper
 * triangle, then answers box queries by taking the minimum over the cells touched. The table is
 * filled once in the constructor from the heights at that moment, so later height changes do not
 * show. The grid needs at least two samples along each axis, or there are no cells to clamp to.
 */
#include "backends/bullet_physics/terrain_slopes.h"

#include <algorithm>
#include <cmath>

namespace tp {

TerrainSlopes::TerrainSlopes(const HeightGrid& grid)
    : width_(grid.width()),
      depth_(grid.depth()),
      spacing_(grid.spacing()),
      origin_(grid.origin()),
      up_(static_cast<std::size_t>(width_ - 1) * static_cast<std::size_t>(depth_ - 1)) {
    const float* h = grid.data();
    auto at = [&](int ix, int iz) -> double {
        return h[static_cast<std::size_t>(iz) * static_cast<std::size_t>(width_) + ix];
    };
    // The same arithmetic as HeightGrid::normal, so a comparison against the slope limit comes
    // out the same here as on the normal the mover would compute.
    auto up = [&](double dx, double dz) {
        // The unnormalised normal is (-dx, spacing, -dz), so its upward part is spacing over its
        // length: spacing 1 with a rise of 1 along x only gives 1 / sqrt(2), about 0.707.
        const double len = std::sqrt(dx * dx + dz * dz + double(spacing_) * spacing_);
        return static_cast<float>(spacing_ / len);
    };
    for (int iz = 0; iz + 1 < depth_; ++iz) {
        for (int ix = 0; ix + 1 < width_; ++ix) {
            // The lower triangle takes its slopes from corner (ix, iz), the upper from (ix + 1, iz
            // + 1); they share the other diagonal.
            const float lower = up(at(ix + 1, iz) - at(ix, iz), at(ix, iz + 1) - at(ix, iz));
            const float upper =
                up(at(ix + 1, iz + 1) - at(ix, iz + 1), at(ix + 1, iz + 1) - at(ix + 1, iz));
            up_[static_cast<std::size_t>(iz) * (width_ - 1) + ix] = std::min(lower, upper);
        }
    }
}

int TerrainSlopes::cellAlong(float v, float origin, int samples) const {
    const double f = (static_cast<double>(v) - origin) / spacing_;
    // Written negated so that NaN also lands in cell 0.
    if (!(f >= 0.0)) return 0;
    // Limiting f before the cast keeps it within int range. The far edge belongs to the last cell:
    // with 5 samples, f = 4 gives min(4, 3) = 3.
    return std::min(static_cast<int>(std::min(f, double(samples))), samples - 2);
}

float TerrainSlopes::lowestUpInBox(float minX, float minZ, float maxX, float maxZ) const {
    const double extentX = (double(width_) - 1) * spacing_;
    const double extentZ = (double(depth_) - 1) * spacing_;
    // Must precede cellAlong, which would clamp a box outside the grid onto border cells and
    // report their slopes.
    if (double(maxX) < origin_.x || double(minX) - origin_.x > extentX ||
        double(maxZ) < origin_.z || double(minZ) - origin_.z > extentZ) {
        return 1.0f;
    }
    const int x0 = cellAlong(minX, origin_.x, width_), x1 = cellAlong(maxX, origin_.x, width_);
    const int z0 = cellAlong(minZ, origin_.z, depth_), z1 = cellAlong(maxZ, origin_.z, depth_);
    float lowest = 1.0f;
    for (int iz = z0; iz <= z1; ++iz) {
        const float* row = &up_[static_cast<std::size_t>(iz) * (width_ - 1)];
        for (int ix = x0; ix <= x1; ++ix)
            lowest = std::min(lowest, row[ix]);
    }
    return lowest;
}

}  // namespace tp
