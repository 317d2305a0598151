// The engine's side of physics: the current physics world and the frame hook that keeps it in
// step with the scene objects.
//
// The current world is set by the app (Bullet, made by the app, since the engine knows no
// backend) and by tests; it is not owned. With no world set every collider, terrain and
// character mover does nothing physical (a mover translates its object), and no contacts come.
// Switching worlds moves every physics component over at once: its collider is destroyed in
// the old world and made again, with the same settings, in the new one (a collider's ongoing
// contacts are not carried over). The old world must still be alive when it is switched away
// from, so a world must stop being current before it is destroyed (PhysicsWorldScope does that
// for tests).
//
// Each frame, at the world's physics phase, the hook
//   1. gives every collider its object's world pose (plus the collider's centre offset, turned
//      with the object), the object's tag and layer, and enables it exactly while its
//      component is active and enabled; a character mover whose object was moved by game code
//      (a warp) is put there;
//   2. steps the physics world;
//   3. delivers each contact change to the components of both objects: trigger begin as
//      onTriggerEnter, trigger end as onTriggerExit, collision begin as onCollision (collision
//      end is not delivered). Contact::other is the other object, otherTag the tag its collider
//      had, otherName its name.
// A contact is dropped when either object is gone (destroyed, or destruction requested) and
// between an object and itself or one of its ancestors: a wolf's paw never strikes the wolf.
// Components that are not active and enabled hear nothing (World::deliverContact).
// Main thread only.
#pragma once

#include "platform/physics.h"

namespace tp {

class World;

// Makes world current (nullptr for none) and moves every physics component over to it.
// Setting the world that is already current does nothing.
void setPhysicsWorld(PhysicsWorld* world);
PhysicsWorld* physicsWorld();

// Makes a physics world current for its lifetime and then puts the previous one back.
class PhysicsWorldScope {
  public:
    explicit PhysicsWorldScope(PhysicsWorld& world) : previous_(physicsWorld()) {
        setPhysicsWorld(&world);
    }
    ~PhysicsWorldScope() { setPhysicsWorld(previous_); }
    PhysicsWorldScope(const PhysicsWorldScope&) = delete;
    PhysicsWorldScope& operator=(const PhysicsWorldScope&) = delete;

  private:
    PhysicsWorld* previous_;
};

// Adds the physics-phase hook described above to the world. Returns the hook id for
// World::removeHook. Attach once per world. Cost per frame: a look over every physics
// component (only moved or changed ones reach the physics world; about 0.1 µs a component with
// 10,000 of them, mostly waiting on memory), the step, and one lookup per contact event.
int attachPhysics(World& world);

}  // namespace tp
