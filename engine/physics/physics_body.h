// PhysicsBody: the common part of every component that has a collider in the physics world
// (colliders, the terrain, character movers). It keeps the collider's handle, makes it when
// the component awakes and a physics world is set, destroys it when the component is
// destroyed, and keeps the list of bodies that the physics hook syncs and that maps a
// collider's userData back to its object.
//
// Derived components that override awake, onEnable, onDisable or onDestroy call the base
// version. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.h"
#include "platform/physics.h"

namespace tp {

class PhysicsBody : public Component {
  public:
    PhysicsBody();
    ~PhysicsBody() override;

    // The key written into the collider's userData; unique for the process's lifetime.
    std::uint64_t bodyKey() const { return key_; }
    // The collider in the current physics world, or a null handle when there is none.
    ColliderId colliderId() const { return id_; }

    // Brings the collider up to date with the component and its object: makes or destroys it
    // as the component wants one, then pose, tag, layer and enabled state. Cheap when nothing
    // changed. The physics hook calls it for every body each frame.
    void syncToPhysics();

    // Every body that has awoken and is not destroyed, in the order they awoke.
    static const std::vector<PhysicsBody*>& all();
    // The live body with this key, or nullptr.
    static PhysicsBody* find(std::uint64_t key);
    // Destroys every body's collider in the world it lives in and makes it again in the current
    // world (none when no world is current). Called when the current world changes.
    static void moveAllToCurrentWorld();

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Whether the component wants a collider now (a terrain only while it is the active one).
    virtual bool wantsCollider() const { return true; }
    // Makes the collider; info holds the key, the object's tag and layer and the enabled state.
    virtual ColliderId createCollider(PhysicsWorld& world, const ColliderInfo& info) = 0;
    // Brings the collider's pose up to date (called after it exists, every sync).
    virtual void syncPose(PhysicsWorld& world, ColliderId id) = 0;

    // Destroys the collider and makes it again (a changed shape).
    void rebuild();
    // Destroys the collider, if any.
    void releaseCollider();

  private:
    void registerBody();
    void unregisterBody();
    ColliderInfo currentInfo() const;

    std::uint64_t key_;
    ColliderId id_;
    PhysicsWorld* world_ = nullptr;  // where id_ lives
    bool registered_ = false;
    std::size_t order_ = 0;  // where the body stands in all(), while registered
    // What the collider was last given, so unchanged values cost nothing.
    std::string tag_;
    int layer_ = 0;
    bool colliderEnabled_ = false;
};

}  // namespace tp
