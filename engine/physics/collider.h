// Collider: what BoxCollider, SphereCollider and CapsuleCollider share. A collider puts a
// shape at its object's world pose into the current physics world (see
// engine/physics/physics_system.h): solid, or a trigger that only reports overlaps.
//
// Common scene fields:
//   center     [x, y, z] metres, default [0, 0, 0]: the shape's centre relative to the object,
//              in the object's axes (turned with it)
//   isTrigger  true or false, default false
// The collider's tag and layer are its object's. Sizes are metres and are not scaled by the
// object's scale. Bad sizes (not positive) are logged and replaced by the physics world.
//
// The collider is made when the component awakes while a physics world is current (or when a
// world becomes current later) and is destroyed with the component; it takes part in contacts
// and ray casts exactly while the component is active and enabled. A solid collider on an
// object that carries a CharacterMover makes nothing of its own: the mover's capsule is that
// object's solid body, and a second one in the same place would hold the mover fast.
// Main thread only.
#pragma once

#include "engine/math.h"
#include "engine/physics/physics_body.h"

namespace tp {

template <class T>
class TypeBuilder;

class Collider : public PhysicsBody {
  public:
    const Vec3& center() const { return center_; }
    // Takes effect at the next physics sync.
    void setCenter(const Vec3& center) {
        center_ = center;
        poseSeen_ = false;
    }
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);

    // The shape in the collider's frame, as the physics world gets it.
    virtual ColliderShape shape() const = 0;

  protected:
    // Registers center and isTrigger on a derived type.
    template <class T>
    static void describeCommon(TypeBuilder<T>& t) {
        t.template field<Vec3>("center", &Collider::center_)
            .template field<bool>("isTrigger", &Collider::isTrigger_);
    }

    bool wantsCollider() const override;
    ColliderId createCollider(PhysicsWorld& world, const ColliderInfo& info) override;
    void syncPose(PhysicsWorld& world, ColliderId id) override;

  private:
    Pose worldPose() const;

    Vec3 center_{0.0f};
    bool isTrigger_ = false;
    Pose lastPose_;  // what the physics world was last given
    // The object's pose stamp when lastPose_ was read: while it is the same nothing moved.
    std::uint32_t seenPoseStamp_ = 0;
    bool poseSeen_ = false;
    // Whether the object has a CharacterMover, as of its components stamp.
    mutable std::uint32_t seenComponentsStamp_ = 0;
    mutable bool moverKnown_ = false;
    mutable bool hasMover_ = false;
};

}  // namespace tp
