// The steepest triangle of each terrain cell, as the smaller upward component of its two
// normals (exactly as HeightGrid::normal computes them). The mover looks here before probing
// the ground around a character for steep faces: where every cell under the probes is walkable
// for the character, no probe can find a wall, and six normal computations become a few loads.
#pragma once

#include <vector>

#include "engine/height_grid.h"

namespace tp {

class TerrainSlopes {
  public:
    explicit TerrainSlopes(const HeightGrid& grid);

    // The smallest upward normal component of any triangle in the cells that points between
    // (minX, minZ) and (maxX, maxZ) fall in; 1 where the box misses the grid.
    float lowestUpInBox(float minX, float minZ, float maxX, float maxZ) const;

  private:
    // The cell (ix, iz) that HeightGrid assigns to coordinate v along one axis, clamped.
    int cellAlong(float v, float origin, int samples) const;

    int width_;
    int depth_;
    float spacing_;
    Vec3 origin_;
    std::vector<float> up_;  // (width - 1) * (depth - 1), row-major along x
};

}  // namespace tp
