// Where the colliders that are not characters are, as a grid of 2 m cells over x and z counting
// the solid and the trigger footprints (bounding boxes) that cover each cell. It answers "could
// anything but the terrain and other characters be near this box?" in about 10 ns, so a
// character in open country skips Bullet altogether. The cells wrap around every 512 m along
// each axis into one table of counters: cells that far apart share one, which can only make the
// answer "maybe" where it is "no", never the other way.
// Footprints of more than kMaxCells cells (a floor the size of the level) are kept apart and
// compared box by box. Adding or removing a footprint costs one counter per cell it covers.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace tp {

class ObstacleGrid {
  public:
    static constexpr float kCellSize = 2.0f;
    static constexpr std::int64_t kMaxCells = 4096;
    enum Kind : std::uint8_t { kSolid = 1, kTrigger = 2 };

    // What add returned, for remove.
    struct Footprint {
        std::int32_t x0 = 0, z0 = 0, x1 = -1, z1 = -1;  // cells covered, empty when x1 < x0
        std::uint32_t large = 0;                        // id among the large ones, 0 if none
        Kind kind = kSolid;
    };

    ObstacleGrid();

    // Counts the box's footprint (only x and z matter) as one collider of the kind.
    Footprint add(const Vec3& min, const Vec3& max, Kind kind);
    void remove(const Footprint& footprint);
    // The kinds (bits of Kind) with a footprint that may overlap the box over x and z.
    std::uint8_t kindsNear(float minX, float minZ, float maxX, float maxZ) const;

  private:
    static constexpr int kBucketBits = 16;
    struct Count {
        std::uint32_t solids = 0;
        std::uint32_t triggers = 0;
    };
    struct Large {
        std::uint32_t id;
        float minX, minZ, maxX, maxZ;
        Kind kind;
    };

    static std::int32_t cellOf(float v) {
        const float c = std::floor(v * (1.0f / kCellSize));
        // Far outside any level; clamped so the cell arithmetic cannot overflow.
        return static_cast<std::int32_t>(std::fmax(-1e8f, std::fmin(1e8f, c)));
    }
    static std::uint32_t bucketOf(std::int32_t cx, std::int32_t cz) {
        constexpr std::uint32_t mask = (1u << (kBucketBits / 2)) - 1;
        return (static_cast<std::uint32_t>(cx) & mask) |
               ((static_cast<std::uint32_t>(cz) & mask) << (kBucketBits / 2));
    }
    void count(const Footprint& f, int by);

    std::vector<Count> counts_;
    std::vector<Large> large_;
    std::uint32_t nextLarge_ = 1;
    std::size_t footprints_ = 0;
};

}  // namespace tp
