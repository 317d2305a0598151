#include "backends/detour_navigation/nav_input_key.h"

#include <vector>

namespace tp {

namespace {

// Bump whenever the build pipeline changes what it makes from the same input, so caches written
// by an older build are not used.
constexpr std::uint32_t kBuildRevision = 1;

class KeyHasher {
  public:
    void bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
        }
    }
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
    void vec(const Vec3& v) {
        value(v.x);
        value(v.y);
        value(v.z);
    }
    void boxes(const std::vector<NavBox>& list) {
        value(static_cast<std::uint64_t>(list.size()));
        for (const NavBox& b : list) {
            vec(b.center);
            vec(b.halfExtents);
            value(b.rotation.w);
            value(b.rotation.x);
            value(b.rotation.y);
            value(b.rotation.z);
        }
    }
    std::uint64_t result() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t navInputKey(const NavBuildInput& input) {
    KeyHasher h;
    h.value(kBuildRevision);
    const NavTerrain& t = input.terrain;
    h.value(t.width);
    h.value(t.depth);
    h.value(t.spacing);
    h.vec(t.origin);
    h.value(static_cast<std::uint64_t>(t.heights.size()));
    h.bytes(t.heights.data(), t.heights.size() * sizeof(float));
    h.boxes(input.obstacles);
    h.boxes(input.unwalkableAreas);
    const NavBuildSettings& s = input.settings;
    h.value(s.agentRadius);
    h.value(s.agentHeight);
    h.value(s.maxClimb);
    h.value(s.maxSlopeDegrees);
    h.value(s.cellSize);
    h.value(s.cellHeight);
    h.value(s.tileSize);
    // The thread count changes how fast the mesh is made, not what it is: it stays out of the key.
    return h.result();
}

}  // namespace tp
