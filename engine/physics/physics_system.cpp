#include "engine/physics/physics_system.h"

#include <vector>

#include "engine/physics/physics_body.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace tp {

namespace {

PhysicsWorld*& currentWorld() {
    static PhysicsWorld* world = nullptr;
    return world;
}

// The object of a live body, or nullptr when the body is gone or its object is on its way out.
SceneObject* liveObject(std::uint64_t key) {
    PhysicsBody* body = PhysicsBody::find(key);
    if (body == nullptr || body->destroyed()) return nullptr;
    SceneObject& object = body->object();
    if (!object.inWorld() || object.destroyRequested()) return nullptr;
    return &object;
}

bool isSelfOrAncestor(const SceneObject* maybeAncestor, const SceneObject* object) {
    for (const SceneObject* o = object; o != nullptr; o = o->parent())
        if (o == maybeAncestor) return true;
    return false;
}

// Delivers one contact to `self` from `other`. Both are looked up again right before the call:
// the component that heard the previous side may have destroyed either object at once.
void deliverOne(std::uint64_t selfKey, const ContactBody& other, World::ContactKind kind) {
    SceneObject* self = liveObject(selfKey);
    SceneObject* otherObject = liveObject(other.userData);
    if (self == nullptr || otherObject == nullptr) return;
    if (isSelfOrAncestor(self, otherObject) || isSelfOrAncestor(otherObject, self)) return;
    self->world().deliverContact(*self, kind, Contact{otherObject, other.tag, otherObject->name()});
}

void stepAndDeliver(PhysicsWorld& physics) {
    // Syncing may make or destroy colliders but never adds or removes bodies, so the list
    // stays put while it is walked. The bodies and their objects lie all over the heap and are
    // cold by now: each is fetched a few bodies ahead (the object once its body has arrived),
    // so that with thousands of animals the walk does not wait on every one in turn.
    const std::vector<PhysicsBody*>& bodies = PhysicsBody::all();
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (i + 2 * kAhead < bodies.size()) __builtin_prefetch(bodies[i + 2 * kAhead]);
        if (i + kAhead < bodies.size()) __builtin_prefetch(&bodies[i + kAhead]->object());
        bodies[i]->syncToPhysics();
    }
    // Contact handlers may create colliders or cast rays; the events are copied so nothing
    // they do can disturb the list being delivered.
    const std::span<const ContactEvent> stepped = physics.step();
    const std::vector<ContactEvent> events(stepped.begin(), stepped.end());
    for (const ContactEvent& event : events) {
        World::ContactKind kind = World::ContactKind::Collision;
        switch (event.kind) {
            case ContactKind::TriggerBegin:
                kind = World::ContactKind::TriggerEnter;
                break;
            case ContactKind::TriggerEnd:
                kind = World::ContactKind::TriggerExit;
                break;
            case ContactKind::CollisionBegin:
                kind = World::ContactKind::Collision;
                break;
            case ContactKind::CollisionEnd:
                continue;
        }
        deliverOne(event.first.userData, event.second, kind);
        deliverOne(event.second.userData, event.first, kind);
    }
}

}  // namespace

void setPhysicsWorld(PhysicsWorld* world) {
    if (world == currentWorld()) return;
    currentWorld() = world;
    PhysicsBody::moveAllToCurrentWorld();
}

PhysicsWorld* physicsWorld() {
    return currentWorld();
}

int attachPhysics(World& world) {
    return world.addHook(World::Phase::Physics, [] {
        if (PhysicsWorld* physics = physicsWorld()) stepAndDeliver(*physics);
    });
}

}  // namespace tp
