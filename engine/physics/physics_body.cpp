#include "engine/physics/physics_body.h"

#include <algorithm>
#include <unordered_map>

#include "engine/physics/physics_system.h"
#include "engine/scene_object.h"

namespace tp {

namespace {

// The bodies in awake order (the order the hook syncs them, so colliders are made in the same
// order on every run) and the same bodies by key for contact lookups. Components are made and
// destroyed on the main thread only, which is what keeps these plain containers safe. A body
// that goes leaves a hole, closed at the next look at the list: a level of 10,000 animals ends
// in one pass over it instead of one pass per animal.
struct BodyRegistry {
    std::vector<PhysicsBody*> ordered;
    std::size_t holes = 0;
    std::unordered_map<std::uint64_t, PhysicsBody*> byKey;
    std::uint64_t nextKey = 1;
};

BodyRegistry& registry() {
    static BodyRegistry bodies;
    return bodies;
}

}  // namespace

PhysicsBody::PhysicsBody() : key_(registry().nextKey++) {}

PhysicsBody::~PhysicsBody() {
    // A world torn down without onDestroy (World's destructor) still lets go of its colliders
    // here. The object may already be half destroyed, so nothing below touches it.
    unregisterBody();
    releaseCollider();
}

const std::vector<PhysicsBody*>& PhysicsBody::all() {
    BodyRegistry& bodies = registry();
    if (bodies.holes > 0) {
        std::erase(bodies.ordered, nullptr);
        for (std::size_t i = 0; i < bodies.ordered.size(); ++i)
            bodies.ordered[i]->order_ = i;
        bodies.holes = 0;
    }
    return bodies.ordered;
}

PhysicsBody* PhysicsBody::find(std::uint64_t key) {
    const auto& byKey = registry().byKey;
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

void PhysicsBody::moveAllToCurrentWorld() {
    // Each body remembers the world its collider lives in, so releasing destroys it there;
    // the sync that follows reads the new current world.
    const std::vector<PhysicsBody*> bodies = all();
    for (PhysicsBody* body : bodies)
        body->releaseCollider();
    for (PhysicsBody* body : bodies)
        body->syncToPhysics();
}

void PhysicsBody::registerBody() {
    if (registered_) return;
    registered_ = true;
    BodyRegistry& bodies = registry();
    order_ = bodies.ordered.size();
    bodies.ordered.push_back(this);
    bodies.byKey.emplace(key_, this);
}

void PhysicsBody::unregisterBody() {
    if (!registered_) return;
    registered_ = false;
    BodyRegistry& bodies = registry();
    bodies.ordered[order_] = nullptr;
    ++bodies.holes;
    bodies.byKey.erase(key_);
}

void PhysicsBody::awake() {
    registerBody();
    syncToPhysics();
}

void PhysicsBody::onEnable() {
    syncToPhysics();
}

void PhysicsBody::onDisable() {
    syncToPhysics();
}

void PhysicsBody::onDestroy() {
    releaseCollider();
    unregisterBody();
}

ColliderInfo PhysicsBody::currentInfo() const {
    ColliderInfo info;
    info.userData = key_;
    info.tag = object().tag();
    // A negative layer becomes a huge one, which the physics world reports and replaces.
    info.layer = static_cast<std::uint32_t>(object().layer());
    info.enabled = isActiveAndEnabled();
    return info;
}

void PhysicsBody::syncToPhysics() {
    if (!registered_) return;
    PhysicsWorld* current = physicsWorld();
    if (world_ != current) releaseCollider();
    if (current == nullptr) return;
    // Another terrain set in the physics world replaces this one's collider behind its back.
    if (!id_.isNull() && !current->isValid(id_)) id_ = {};
    if (!wantsCollider()) {
        releaseCollider();
        return;
    }
    if (id_.isNull()) {
        const ColliderInfo info = currentInfo();
        id_ = createCollider(*current, info);
        if (id_.isNull()) return;
        world_ = current;
        tag_ = info.tag;
        layer_ = object().layer();
        colliderEnabled_ = info.enabled;
        return;
    }
    if (object().tag() != tag_) {
        tag_ = object().tag();
        current->setTag(id_, tag_);
    }
    if (object().layer() != layer_) {
        layer_ = object().layer();
        current->setLayer(id_, static_cast<std::uint32_t>(layer_));
    }
    syncPose(*current, id_);
    if (isActiveAndEnabled() != colliderEnabled_) {
        colliderEnabled_ = isActiveAndEnabled();
        current->setEnabled(id_, colliderEnabled_);
    }
}

void PhysicsBody::rebuild() {
    releaseCollider();
    syncToPhysics();
}

void PhysicsBody::releaseCollider() {
    if (!id_.isNull() && world_ != nullptr) world_->destroyCollider(id_);
    id_ = {};
    world_ = nullptr;
}

}  // namespace tp
