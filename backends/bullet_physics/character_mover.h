// Moves one character capsule by a vector and resolves its collisions. The terrain is followed
// from its height samples (cheap and exact for the surface); solid colliders and other characters
// are met with capsule sweeps, and only when one is near the move. See PhysicsWorld::moveCharacter
// for the behaviour the game relies on.
#pragma once

#include <optional>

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

class CharacterMover {
  public:
    // terrain may be null (no terrain, or it is disabled). Both outlive the mover.
    CharacterMover(btCollisionWorld& world, const HeightGrid* terrain);

    // Moves `body` (a capsule of `shape`, upright) from the foot position `foot` by `motion`.
    // Leaves the body's world transform at the result; the caller updates its broadphase entry.
    MoveResult move(btCollisionObject& body, const CharacterShape& shape, const Vec3& foot,
                    bool wasGrounded, const Vec3& motion);

  private:
    struct SweepHit {
        float fraction;  // 0..1 along the sweep
        Vec3 normal;     // unit normal of the surface hit
        Vec3 point;      // where the capsule touched it
    };

    bool obstaclesNear(const Vec3& foot, const Vec3& motion) const;
    Vec3 depenetrate(Vec3 foot);
    std::optional<SweepHit> sweep(const Vec3& fromCentre, const Vec3& toCentre) const;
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
};

}  // namespace tp
