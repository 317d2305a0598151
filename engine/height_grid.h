// The terrain's height samples in world space, with the height and normal of the surface between
// them. The surface is the one Bullet's heightfield collides with: each cell is split into two
// triangles along the diagonal from sample (ix, iz + 1) to sample (ix + 1, iz), so a height
// read here agrees with a ray cast onto the collision surface to about 1e-5 m.
#pragma once

#include <optional>
#include <vector>

#include "engine/math.h"

namespace tp {

class HeightGrid {
  public:
    // width, depth >= 2 and heights.size() == width * depth (the caller checks).
    HeightGrid(int width, int depth, std::vector<float> heights, float spacing, const Vec3& origin);

    int width() const { return width_; }
    int depth() const { return depth_; }
    float spacing() const { return spacing_; }
    const Vec3& origin() const { return origin_; }
    // The samples in the layout Bullet reads: heights[iz * width + ix]. Stable for the grid's
    // lifetime, so a heightfield shape may point at it.
    const float* data() const { return heights_.data(); }
    float minHeight() const { return minHeight_; }
    float maxHeight() const { return maxHeight_; }

    // World height at (x, z); nothing outside the grid. Cost: about 15 ns.
    std::optional<float> height(float x, float z) const;
    // The same on samples held elsewhere (the Terrain component keeps its own): the cell and
    // triangle split the physics world's heightfield uses, so both agree to the last digits.
    static std::optional<float> heightAt(const float* heights, int width, int depth, float spacing,
                                         const Vec3& origin, float x, float z);
    // Unit upward normal of the triangle at (x, z); nothing outside the grid.
    std::optional<Vec3> normal(float x, float z) const;

  private:
    struct Cell {
        int ix, iz;   // the cell's corner sample
        double u, v;  // position inside the cell, 0..1 along x and z
    };
    std::optional<Cell> cellAt(float x, float z) const;
    double sample(int ix, int iz) const {
        return heights_[static_cast<std::size_t>(iz) * width_ + ix];
    }

    int width_;
    int depth_;
    std::vector<float> heights_;
    float spacing_;
    Vec3 origin_;
    float minHeight_;
    float maxHeight_;
};

}  // namespace tp
