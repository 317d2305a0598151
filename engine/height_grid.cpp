#include "engine/height_grid.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace tp {

HeightGrid::HeightGrid(int width, int depth, std::vector<float> heights, float spacing,
                       const Vec3& origin)
    : width_(width),
      depth_(depth),
      heights_(std::move(heights)),
      spacing_(spacing),
      origin_(origin) {
    assert(width_ >= 2 && depth_ >= 2);
    assert(heights_.size() == static_cast<std::size_t>(width_) * depth_);
    const auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
    minHeight_ = *lo;
    maxHeight_ = *hi;
}

std::optional<HeightGrid::Cell> HeightGrid::cellAt(float x, float z) const {
    const double fx = (static_cast<double>(x) - origin_.x) / spacing_;
    const double fz = (static_cast<double>(z) - origin_.z) / spacing_;
    // Written so that a NaN coordinate fails the test too.
    if (!(fx >= 0.0 && fx <= width_ - 1 && fz >= 0.0 && fz <= depth_ - 1)) return std::nullopt;
    // The far edge belongs to the last cell, so every point of the grid has a cell.
    const int ix = std::min(static_cast<int>(fx), width_ - 2);
    const int iz = std::min(static_cast<int>(fz), depth_ - 2);
    return Cell{ix, iz, fx - ix, fz - iz};
}

std::optional<float> HeightGrid::height(float x, float z) const {
    return heightAt(heights_.data(), width_, depth_, spacing_, origin_, x, z);
}

std::optional<float> HeightGrid::heightAt(const float* heights, int width, int depth, float spacing,
                                          const Vec3& origin, float x, float z) {
    const double fx = (static_cast<double>(x) - origin.x) / spacing;
    const double fz = (static_cast<double>(z) - origin.z) / spacing;
    // Written so that a NaN coordinate fails the test too.
    if (!(fx >= 0.0 && fx <= width - 1 && fz >= 0.0 && fz <= depth - 1)) return std::nullopt;
    // The far edge belongs to the last cell, so every point of the grid has a cell.
    const int ix = std::min(static_cast<int>(fx), width - 2);
    const int iz = std::min(static_cast<int>(fz), depth - 2);
    const double u = fx - ix, v = fz - iz;
    auto sample = [&](int sx, int sz) -> double {
        return heights[static_cast<std::size_t>(sz) * static_cast<std::size_t>(width) + sx];
    };
    double h = 0;
    if (u + v <= 1.0) {
        // The triangle of samples (ix, iz), (ix, iz + 1), (ix + 1, iz).
        const double h00 = sample(ix, iz);
        h = h00 + u * (sample(ix + 1, iz) - h00) + v * (sample(ix, iz + 1) - h00);
    } else {
        // The triangle of samples (ix + 1, iz), (ix, iz + 1), (ix + 1, iz + 1).
        const double h11 = sample(ix + 1, iz + 1);
        h = h11 + (1.0 - u) * (sample(ix, iz + 1) - h11) + (1.0 - v) * (sample(ix + 1, iz) - h11);
    }
    return static_cast<float>(origin.y + h);
}

std::optional<Vec3> HeightGrid::normal(float x, float z) const {
    const auto cell = cellAt(x, z);
    if (!cell) return std::nullopt;
    const auto [ix, iz, u, v] = *cell;
    // The height rises by dx per sample along x and dz per sample along z on the triangle, so
    // (-dx, spacing, -dz) is perpendicular to both of its edges.
    double dx = 0;
    double dz = 0;
    if (u + v <= 1.0) {
        dx = sample(ix + 1, iz) - sample(ix, iz);
        dz = sample(ix, iz + 1) - sample(ix, iz);
    } else {
        dx = sample(ix + 1, iz + 1) - sample(ix, iz + 1);
        dz = sample(ix + 1, iz + 1) - sample(ix + 1, iz);
    }
    const double len = std::sqrt(dx * dx + dz * dz + double(spacing_) * spacing_);
    return Vec3(static_cast<float>(-dx / len), static_cast<float>(spacing_ / len),
                static_cast<float>(-dz / len));
}

}  // namespace tp
