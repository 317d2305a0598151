// CharacterMover: moves its object like a walking animal, an upright capsule that slides along
// walls, climbs slopes and ledges within its limits and keeps to the ground (see
// PhysicsWorld::moveCharacter). The object's position, plus center, is the capsule's foot, its
// lowest point.
//
// Scene fields (registered type "CharacterMover"):
//   radius      metres, default 0.4
//   height      metres, the capsule's total height including both caps, default 2
//   stepOffset  metres, the highest ledge climbed, default 0.3
//   slopeLimit  degrees 0..90, the steepest ground walked up, default 45
//   center      [x, y, z] metres, the foot relative to the object's position, default
//               [0, 0, 0]; in world axes, not turned with the object (the capsule never tilts,
//               and turning on the spot must not move it)
// The capsule's tag and layer are the object's; it is solid to other colliders and enters
// triggers. It takes part in contacts exactly while the component is active and enabled.
//
// move() is the way to move the object: through the physics world when one is current, else
// by plain translation that keeps the foot on the active Terrain (engine/physics/terrain.h)
// when there is one. Game code may still set the object's position directly (a warp at a level
// start): the capsule is put there, without collision, at the next move or physics sync.
// Gravity is the caller's: pass the fall as the motion's y. Main thread only.
// Cost of a move: the physics world's (with Bullet about 0.3 µs in open country and with other
// animals about, a few µs beside a wall or crate; backends/bullet_physics/bullet_physics.h)
// plus a sync of the component with its object.
#pragma once

#include "engine/math.h"
#include "engine/physics/physics_body.h"

namespace tp {

template <class T>
class TypeBuilder;

class CharacterMover : public PhysicsBody {
  public:
    static void describe(TypeBuilder<CharacterMover>& t);

    // Moves the object by motion (metres, world axes) and returns whether it stands on ground
    // afterwards. A mover that is not active and enabled does not move (logged once) and
    // returns false. A non-finite motion counts as no motion (logged once).
    bool move(const Vec3& motion);
    // The result of the last move (false before the first and after a warp).
    bool isGrounded() const { return grounded_; }
    // World position of the foot.
    Vec3 footPosition() const;

    float radius() const { return radius_; }
    float height() const { return height_; }
    float stepOffset() const { return stepOffset_; }
    float slopeLimit() const { return slopeLimit_; }
    const Vec3& center() const { return center_; }

  protected:
    void awake() override;
    ColliderId createCollider(PhysicsWorld& world, const ColliderInfo& info) override;
    void syncPose(PhysicsWorld& world, ColliderId id) override;

  private:
    // Moves the object so its foot is at foot, remembering where that put it.
    void placeFoot(const Vec3& foot);
    // Plain translation for when no physics world is current.
    bool translate(const Vec3& motion);

    float radius_ = 0.4f;
    float height_ = 2.0f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.0f;
    Vec3 center_{0.0f};

    bool grounded_ = false;
    // The object's position after the mover last placed it (or the capsule was last put at
    // it): any other position means game code moved the object.
    Vec3 placedAt_{0.0f};
    bool warnedInactive_ = false;
    bool warnedMotion_ = false;
};

}  // namespace tp
