/*
 * Sorts colliders' bounding boxes into a wrapped table of per-cell counters and answers which
 * kinds may lie near a box. Adding returns a footprint that must come back unchanged for removal,
 * since it alone records which counters or which large entry to undo. Queries combine the large
 * list, compared by exact bounds, with the counters of the cells they cover.
 */
#include "backends/bullet_physics/obstacle_grid.h"

#include <algorithm>

namespace tp {

ObstacleGrid::ObstacleGrid() : counts_(std::size_t(1) << kBucketBits) {}

ObstacleGrid::Footprint ObstacleGrid::add(const Vec3& min, const Vec3& max, Kind kind) {
    Footprint f;
    f.kind = kind;
    f.x0 = cellOf(min.x);
    f.z0 = cellOf(min.z);
    f.x1 = cellOf(max.x);
    f.z1 = cellOf(max.z);
    // An inverted box gets an empty cell range and id 0, so removing it later changes nothing.
    if (f.x1 < f.x0 || f.z1 < f.z0) {
        f.x1 = f.x0 - 1;
        return f;
    }
    ++footprints_;
    // Cell indices reach 1e8 either way, so the product needs 64 bits.
    const std::int64_t cells = (std::int64_t(f.x1) - f.x0 + 1) * (std::int64_t(f.z1) - f.z0 + 1);
    if (cells > kMaxCells) {
        f.large = nextLarge_++;
        large_.push_back(Large{f.large, min.x, min.z, max.x, max.z, kind});
        f.x1 = f.x0 - 1;
        return f;
    }
    count(f, 1);
    return f;
}

void ObstacleGrid::remove(const Footprint& f) {
    // Tested before the empty range: large footprints also carry x1 < x0 and would otherwise stay
    // in the list.
    if (f.large != 0) {
        std::erase_if(large_, [&](const Large& l) { return l.id == f.large; });
        --footprints_;
        return;
    }
    if (f.x1 < f.x0) return;
    count(f, -1);
    --footprints_;
}

// A footprint over 256 cells long wraps onto the same counters twice. With 300 cells in a row, 44
// buckets gain 2, and removal walks the same cells, so they return to their old values.
void ObstacleGrid::count(const Footprint& f, int by) {
    for (std::int32_t cz = f.z0; cz <= f.z1; ++cz) {
        for (std::int32_t cx = f.x0; cx <= f.x1; ++cx) {
            Count& c = counts_[bucketOf(cx, cz)];
            std::uint32_t& n = f.kind == kSolid ? c.solids : c.triggers;
            n = static_cast<std::uint32_t>(static_cast<int>(n) + by);
        }
    }
}

std::uint8_t ObstacleGrid::kindsNear(float minX, float minZ, float maxX, float maxZ) const {
    if (footprints_ == 0) return 0;
    std::uint8_t kinds = 0;
    for (const Large& l : large_) {
        if (l.minX <= maxX && minX <= l.maxX && l.minZ <= maxZ && minZ <= l.maxZ) kinds |= l.kind;
    }
    const std::int32_t x0 = cellOf(minX), x1 = cellOf(maxX);
    const std::int32_t z0 = cellOf(minZ), z1 = cellOf(maxZ);
    if ((std::int64_t(x1) - x0 + 1) * (std::int64_t(z1) - z0 + 1) > kMaxCells) {
        // A query this wide only comes from a huge move: assume everything is near.
        return kSolid | kTrigger;
    }
    // Once both kinds are found, further rows cannot change the answer.
    for (std::int32_t cz = z0; cz <= z1 && kinds != (kSolid | kTrigger); ++cz) {
        for (std::int32_t cx = x0; cx <= x1; ++cx) {
            const Count& c = counts_[bucketOf(cx, cz)];
            if (c.solids) kinds |= kSolid;
            if (c.triggers) kinds |= kTrigger;
        }
    }
    return kinds;
}

}  // namespace tp
