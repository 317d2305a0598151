// Terrain: the level's ground, a heightfield generated from a few numbers, and the physics
// world's terrain while it is active.
//
// Scene fields (registered type "Terrain"):
//   width, depth  whole numbers 2..2049, samples along x and z, default 129
//   spacing       metres between neighbouring samples, > 0, default 1
//   origin        [x, y, z], the world position of sample (0, 0) before its height is added
//   baseHeight    metres, the flat level the hills rise from, default 0
//   hillHeight    metres, how high the hills rise above baseHeight, default 0 (flat)
//   hillScale     metres, the hills' wavelength, default 32 (at least 1 cm)
//   seed          whole number, which hills: each seed gives its own landscape
//   ramps         a list of {"from": [x, y, z], "to": [x, y, z], "width": w}: straight strips
//                 of ground (w metres wide, default 4) rising evenly from the height of from to
//                 that of to (world y), blended into the hills over another w / 2 on each side
//                 and around the ends; later ramps lie over earlier ones
// Values outside their ranges are logged when the terrain awakes and replaced by the nearest
// usable value. The object's own transform is not used: origin places the grid.
//
// A sample's world height is origin.y + baseHeight + hillHeight * h, h in 0..1 a smooth value
// noise of our own (three octaves), then the plateaus, the channels and last the ramps (so a
// ramp can bridge a channel or climb a cliff). The field uses only integer hashing and
// double arithmetic without library functions, so the same fields give the same heights on
// every machine and run.
//
// While active and enabled the terrain is the physics world's terrain (the most recently
// enabled one when several are); its heights are made when it awakes (and by regenerate()).
// Main thread only.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/physics/physics_body.h"

namespace tp {

template <class T>
class TypeBuilder;

// One ramp of a terrain (see above).
struct TerrainRamp {
    Vec3 from{0.0f};
    Vec3 to{0.0f};
    float width = 4.0f;
};

// One channel of a terrain (see above).
struct TerrainChannel {
    std::vector<Vec2> points;  // world (x, z), at least two
    float width = 6.0f;
    float depth = 2.0f;
};

// One plateau of a terrain (see above).
struct TerrainPlateau {
    Vec2 center{0.0f};  // world (x, z)
    float radius = 8.0f;
    float height = 4.0f;
    float edge = 1.0f;
};

class Terrain : public PhysicsBody {
  public:
    Terrain() = default;
    ~Terrain() override;

    static void describe(TypeBuilder<Terrain>& t);

    // The active and enabled terrain enabled last, or nullptr.
    static Terrain* active();

    // World height of the ground at (worldPos.x, worldPos.z), on the same triangles the physics
    // world collides with (each cell split along the diagonal from sample (ix, iz + 1) to
    // sample (ix + 1, iz)); origin.y + baseHeight outside the grid. worldPos.y is ignored.
    // Cost: a few nanoseconds.
    float sampleHeight(const Vec3& worldPos) const;
    // True when (x, z) lies on the grid.
    bool contains(float x, float z) const;

    // Remakes the heights from the current fields (and the physics terrain when active).
    void regenerate();
    // The heights as the physics world and the renderer take them.
    TerrainDesc desc() const;

    int width() const { return width_; }
    int depth() const { return depth_; }
    float spacing() const { return spacing_; }
    const Vec3& origin() const { return origin_; }
    // Sample heights above origin.y, row-major along x (heights[iz * width + ix]); empty before
    // the terrain awakes.
    const std::vector<float>& heights() const { return heights_; }

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    bool wantsCollider() const override;
    ColliderId createCollider(PhysicsWorld& world, const ColliderInfo& info) override;
    void syncPose(PhysicsWorld&, ColliderId) override {}

  private:
    void sanitizeFields();
    void generate();

    int width_ = 129;
    int depth_ = 129;
    float spacing_ = 1.0f;
    Vec3 origin_{0.0f};
    float baseHeight_ = 0.0f;
    float hillHeight_ = 0.0f;
    float hillScale_ = 32.0f;
    int seed_ = 0;
    std::vector<TerrainRamp> ramps_;
    std::vector<TerrainChannel> channels_;
    std::vector<TerrainPlateau> plateaus_;

    std::vector<float> heights_;
};

}  // namespace tp
