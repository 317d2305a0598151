// The character movers in a grid of 2 m cells over x and z, by foot position: who stands near
// whom without asking Bullet's broadphase (about 0.3 µs a query with 10,000 characters in it;
// a look at the few cells around a character costs tens of nanoseconds). Entries are collider
// slot indices, each with a copy of its capsule so a search reads nothing else. The cells wrap
// around every 256 m along x and 512 m along z into one table of buckets, so neighbouring cells
// sit side by side in memory; a bucket's far-away cells are told apart by their coordinates.
// Moving within a cell costs a compare; into another cell, an unlink and a link.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tp {

class CharacterGrid {
  public:
    static constexpr float kCellSize = 2.0f;

    // What the grid keeps of a character.
    struct Capsule {
        float footX = 0, footY = 0, footZ = 0;  // the foot, world metres
        float radius = 0;
        float height = 0;  // including both caps
    };

    CharacterGrid();

    // Puts slot `index` there, or moves it when it is in already.
    void place(std::uint32_t index, const Capsule& capsule);
    void remove(std::uint32_t index);
    bool contains(std::uint32_t index) const {
        return index < entries_.size() && entries_[index].in;
    }
    std::size_t size() const { return count_; }

    // Calls f(index, capsule) once for each character whose foot lies in a cell that the box
    // from (minX, minZ) to (maxX, maxZ) touches: every character in the box and some near it.
    template <class F>
    void forEachNear(float minX, float minZ, float maxX, float maxZ, F&& f) const;

  private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr int kBucketBitsX = 7;
    static constexpr int kBucketBitsZ = 8;

    struct Entry {
        Capsule capsule;
        std::int32_t cellX = 0;
        std::int32_t cellZ = 0;
        std::uint32_t next = kNone;
        std::uint32_t prev = kNone;
        bool in = false;
    };

    static std::int32_t cellOf(float v) {
        const float c = std::floor(v * (1.0f / kCellSize));
        // Far outside any level; clamped so the cell arithmetic cannot overflow.
        return static_cast<std::int32_t>(std::fmax(-1e8f, std::fmin(1e8f, c)));
    }
    static std::uint32_t bucketOf(std::int32_t cx, std::int32_t cz) {
        const auto x = static_cast<std::uint32_t>(cx) & ((1u << kBucketBitsX) - 1);
        const auto z = static_cast<std::uint32_t>(cz) & ((1u << kBucketBitsZ) - 1);
        return x | (z << kBucketBitsX);
    }
    void link(std::uint32_t index);
    void unlink(std::uint32_t index);

    std::vector<Entry> entries_;        // by slot index
    std::vector<std::uint32_t> heads_;  // first entry of each bucket
    std::size_t count_ = 0;
};

template <class F>
void CharacterGrid::forEachNear(float minX, float minZ, float maxX, float maxZ, F&& f) const {
    if (count_ == 0 || !(minX <= maxX && minZ <= maxZ)) return;
    const std::int32_t x0 = cellOf(minX), x1 = cellOf(maxX);
    const std::int32_t z0 = cellOf(minZ), z1 = cellOf(maxZ);
    const double cells = (double(x1) - x0 + 1) * (double(z1) - z0 + 1);
    if (cells > double(count_)) {
        // A box wider than the herd: looking at every character is cheaper than every cell.
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (e.in && e.cellX >= x0 && e.cellX <= x1 && e.cellZ >= z0 && e.cellZ <= z1)
                f(i, e.capsule);
        }
        return;
    }
    for (std::int32_t cz = z0; cz <= z1; ++cz) {
        for (std::int32_t cx = x0; cx <= x1; ++cx) {
            // Far cells share the bucket: only this cell's own entries, so none comes twice.
            for (std::uint32_t i = heads_[bucketOf(cx, cz)]; i != kNone; i = entries_[i].next) {
                const Entry& e = entries_[i];
                if (e.cellX == cx && e.cellZ == cz) f(i, e.capsule);
            }
        }
    }
}

}  // namespace tp
