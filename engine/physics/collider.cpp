#include "engine/physics/collider.h"

#include "engine/physics/character_mover.h"
#include "engine/scene_object.h"

namespace tp {

void Collider::setTrigger(bool trigger) {
    if (trigger == isTrigger_) return;
    isTrigger_ = trigger;
    // A trigger and a solid collider are different kinds of object in the physics world.
    rebuild();
}

bool Collider::wantsCollider() const {
    if (isTrigger_) return true;
    // Asked at every physics sync: the object's components are searched again only after they
    // changed.
    const std::uint32_t stamp = object().componentsStamp();
    if (!moverKnown_ || stamp != seenComponentsStamp_) {
        hasMover_ = object().getComponent<CharacterMover>() != nullptr;
        seenComponentsStamp_ = stamp;
        moverKnown_ = true;
    }
    return !hasMover_;
}

Pose Collider::worldPose() const {
    const Quat rotation = object().rotation();
    return Pose{object().position() + rotation * center_, rotation};
}

ColliderId Collider::createCollider(PhysicsWorld& world, const ColliderInfo& info) {
    lastPose_ = worldPose();
    seenPoseStamp_ = object().poseStamp();
    poseSeen_ = true;
    ColliderDesc desc;
    desc.shape = shape();
    desc.position = lastPose_.position;
    desc.rotation = lastPose_.rotation;
    desc.info = info;
    desc.info.isTrigger = isTrigger_;
    return world.createCollider(desc);
}

void Collider::syncPose(PhysicsWorld& world, ColliderId id) {
    // Only a collider that really moved is handed over: a moved collider costs the physics
    // step a broadphase query, and most of a level's colliders never move. Their objects'
    // pose stamps say so without a look at the pose.
    if (poseSeen_ && object().poseStamp() == seenPoseStamp_) return;
    const Pose pose = worldPose();
    seenPoseStamp_ = object().poseStamp();
    poseSeen_ = true;
    if (pose.position == lastPose_.position && pose.rotation == lastPose_.rotation) return;
    lastPose_ = pose;
    world.setPose(id, pose.position, pose.rotation);
}

}  // namespace tp
