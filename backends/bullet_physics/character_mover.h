// Moves one character capsule by a vector and resolves its collisions. The terrain is followed
// from its height samples (cheap and exact for the surface); solid colliders and other characters
// are met with capsule sweeps, and only when one is near the move. See PhysicsWorld::moveCharacter
// for the behaviour the game relies on.
//
// Two ways to find what is near. The physics world's own (MoveSurroundings) tells the mover
// which other characters are near and whether any other solid may be; Bullet then sweeps against
// those solids only, and other characters are met in closed form (upright_capsule.h). The
// reference way asks Bullet's broadphase and sweeps against solids and characters alike; it
// costs about 0.3 µs a move for the broadphase query and 2 µs a sweep, and stays for tests that
// hold the two to the same results.
#pragma once

#include <optional>
#include <span>

#include "backends/bullet_physics/upright_capsule.h"
#include "engine/height_grid.h"
#include "engine/math.h"
#include "platform/physics.h"

class btCollisionObject;
class btCollisionWorld;
class btConvexShape;

namespace tp {

struct CharacterShape {
    float radius = 0.4f;         // metres
    float height = 2.0f;         // total height including the caps, metres
    float stepHeight = 0.3f;     // metres
    float cosSlopeLimit = 0.7f;  // cosine of the steepest walkable slope
};

class TerrainSlopes;

// What the physics world found near a move before it starts.
struct MoveSurroundings {
    // Whether a solid collider that is not a character may be near (Bullet's sweeps run only
    // then, and see solids only).
    bool solidsNear = false;
    // The other characters whose capsules may be met, in any order.
    std::span<const UprightCapsule> characters;
    // The terrain's steepest triangles, or null: probes for steep faces run everywhere then.
    const TerrainSlopes* slopes = nullptr;
};

class CharacterMover {
  public:
    // terrain may be null (no terrain, or it is disabled). Both outlive the mover.
    CharacterMover(btCollisionWorld& world, const HeightGrid* terrain);

    // The box around a move of a character of `shape` with its foot at `foot` by `motion` in
    // which anything can matter to the move: what MoveSurroundings must cover.
    static void reach(const CharacterShape& shape, const Vec3& foot, const Vec3& motion, Vec3& min,
                      Vec3& max);

    // Moves `body` (a capsule of `shape`, upright) from the foot position `foot` by `motion`.
    // With surroundings, what is near comes from them; without, from Bullet's broadphase (the
    // reference way, see above). Leaves the body's world transform at the result; the caller
    // updates its broadphase entry.
    MoveResult move(btCollisionObject& body, const CharacterShape& shape, const Vec3& foot,
                    bool wasGrounded, const Vec3& motion,
                    const MoveSurroundings* surroundings = nullptr);

  private:
    struct SweepHit {
        float fraction;  // 0..1 along the sweep
        Vec3 normal;     // unit normal of the surface hit
        Vec3 point;      // where the capsule touched it
    };

    bool obstaclesNear(const Vec3& foot, const Vec3& motion) const;
    Vec3 depenetrate(Vec3 foot);
    std::optional<SweepHit> sweep(const Vec3& fromCentre, const Vec3& toCentre) const;
    std::optional<SweepHit> rayDown(const Vec3& from, float length) const;
    UprightCapsule capsuleAt(const Vec3& centre) const;
    Vec3 followTerrainWalls(const Vec3& foot, Vec3 delta, bool& hitSide) const;
    std::optional<Vec3> steepFaceAhead(const Vec3& foot, const Vec3& delta) const;
    bool smallLedgeAt(const Vec3& probe, const Vec3& uphill, float footY) const;
    bool standsOn(const SweepHit& hit, const Vec3& centre) const;
    Vec3 slideAgainstObstacles(const Vec3& foot, const Vec3& delta, bool& hitSide) const;
    // Slides the capsule from `centre` by `delta` along whatever it meets. `lowestContact` is
    // the height of the lowest point where it touched something (unchanged if nothing).
    Vec3 slide(const Vec3& centre, Vec3 delta, float& lowestContact) const;
    Vec3 settleVertically(const Vec3& foot, float dy, bool wasGrounded, bool& grounded) const;
    bool walkable(const Vec3& normal) const { return normal.y >= shape_.cosSlopeLimit - 1e-6f; }
    Vec3 centreOf(const Vec3& foot) const { return foot + Vec3(0, shape_.height * 0.5f, 0); }
    Vec3 footOf(const Vec3& centre) const { return centre - Vec3(0, shape_.height * 0.5f, 0); }
    void placeBody(const Vec3& foot);

    btCollisionWorld& world_;
    const HeightGrid* terrain_;
    btCollisionObject* body_ = nullptr;
    const btConvexShape* capsule_ = nullptr;
    CharacterShape shape_;
    bool near_ = false;
    // Whether Bullet is asked at all during this move, and which broadphase groups it sees.
    bool bulletNear_ = false;
    int bulletGroups_ = 0;
    std::span<const UprightCapsule> characters_;
    const TerrainSlopes* slopes_ = nullptr;
};

}  // namespace tp
