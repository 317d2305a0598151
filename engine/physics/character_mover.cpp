#include "engine/physics/character_mover.h"

#include <cmath>

#include "engine/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/terrain.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

namespace tp {

void CharacterMover::describe(TypeBuilder<CharacterMover>& t) {
    t.field("radius", &CharacterMover::radius_)
        .field("height", &CharacterMover::height_)
        .field("stepOffset", &CharacterMover::stepOffset_)
        .field("slopeLimit", &CharacterMover::slopeLimit_)
        .field("center", &CharacterMover::center_);
}

Vec3 CharacterMover::footPosition() const {
    return object().position() + center_;
}

void CharacterMover::awake() {
    placedAt_ = object().position();
    PhysicsBody::awake();
    // The object's solid colliders stand down now that the capsule is its body (see
    // engine/physics/collider.h); they may have been made before this component existed.
    for (const auto& component : object().components())
        if (auto* collider = dynamic_cast<Collider*>(component.get())) collider->syncToPhysics();
}

ColliderId CharacterMover::createCollider(PhysicsWorld& world, const ColliderInfo& info) {
    CharacterDesc desc;
    desc.radius = radius_;
    desc.height = height_;
    desc.stepHeight = stepOffset_;
    desc.slopeLimitDegrees = slopeLimit_;
    desc.position = footPosition();
    desc.info = info;
    placedAt_ = object().position();
    grounded_ = false;
    return world.createCharacter(desc);
}

void CharacterMover::syncPose(PhysicsWorld& world, ColliderId id) {
    if (object().position() == placedAt_) return;
    // Game code moved the object: the capsule goes there without collision, and it is not
    // standing on anything until its next move says so.
    placedAt_ = object().position();
    world.setPose(id, footPosition(), object().rotation());
    grounded_ = false;
}

void CharacterMover::placeFoot(const Vec3& foot) {
    object().setPosition(foot - center_);
    // Read back rather than computed: under a parent the position goes through the parent's
    // transform and back, and must compare equal at the next sync.
    placedAt_ = object().position();
}

bool CharacterMover::move(const Vec3& motionIn) {
    if (!isActiveAndEnabled()) {
        if (!warnedInactive_) {
            warnedInactive_ = true;
            logWarning("CharacterMover " + object().path() +
                       ": move() while not active and enabled does nothing");
        }
        return false;
    }
    Vec3 motion = motionIn;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z)) {
        if (!warnedMotion_) {
            warnedMotion_ = true;
            logWarning("CharacterMover " + object().path() +
                       ": a move by a non-finite motion counts as no motion");
        }
        motion = Vec3(0.0f);
    }
    // Brings the capsule to a warped object first, so the move starts where the object is.
    syncToPhysics();
    PhysicsWorld* physics = physicsWorld();
    if (physics == nullptr || colliderId().isNull()) return translate(motion);
    const MoveResult result = physics->moveCharacter(colliderId(), motion);
    placeFoot(result.position);
    grounded_ = result.grounded;
    return grounded_;
}

bool CharacterMover::translate(const Vec3& motion) {
    Vec3 foot = footPosition() + motion;
    const bool wasGrounded = grounded_;
    grounded_ = false;
    if (const Terrain* terrain = Terrain::active()) {
        const float ground = terrain->sampleHeight(foot);
        // Like the physics mover: never below the surface, and a grounded walker that is not
        // rising follows the ground down by up to a step.
        const bool snaps = wasGrounded && motion.y <= 0 && foot.y - ground <= stepOffset_;
        if (foot.y <= ground || snaps) {
            foot.y = ground;
            grounded_ = true;
        }
    }
    placeFoot(foot);
    return grounded_;
}

}  // namespace tp
