// Components: the game's script behaviour, attached to scene objects.
//
// Lifecycle, in the order the runtime calls the hooks (written down once; tests/engine check it):
//   awake        once, when the object is first active in the hierarchy (immediately for a
//                component added to an active object; never while the object stays inactive)
//   onEnable     right after awake, and every time the component becomes active-and-enabled again
//   start        once, at the beginning of the first frame after the first onEnable, before any
//                update of that frame
//   update       every frame while active and enabled
//   (routines)   resumed after all updates: next-frame, scaled and real waits, in start order
//   lateUpdate   every frame after the routines
//   (routines)   end-of-frame waits resumed
//   onDisable    when it stops being active-and-enabled (object deactivated, disabled, destroyed)
//   onDestroy    once, when it or its object is destroyed (deferred to the end of the frame),
//                only if awake ran
// Physics contacts (onTriggerEnter/Exit, onCollision) arrive before update, only while active
// and enabled. onApplicationQuit reaches every active component when the game quits.
// A component of an inactive object receives nothing but its construction and field values.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/contact.h"
#include "engine/routine.h"

namespace tp {

class SceneObject;
class World;
struct TypeInfo;

class Component : public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    World& world() const { return *world_; }
    const TypeInfo* type() const { return type_; }
    std::string_view typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Active in the hierarchy, enabled, and onEnable delivered.
    bool isActiveAndEnabled() const { return live_; }
    bool destroyed() const { return destroyed_; }

    // Starts a routine owned by this component's object; it runs up to its first wait now.
    // Starting a routine on an inactive object does nothing and returns an empty handle.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const;

  protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    virtual void onCollision(const Contact&) {}
    virtual void onApplicationQuit() {}

  private:
    friend class SceneObject;
    friend class World;

    SceneObject* object_ = nullptr;
    World* world_ = nullptr;  // the object's world, kept here as nearly every update reads it
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;  // own flag, set by scene data or setEnabled
    bool awoken_ = false;
    bool live_ = false;  // onEnable delivered, onDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    std::int32_t updateSlot_ = -1;      // index in the runtime's update list
    std::int32_t lateUpdateSlot_ = -1;  // index in its lateUpdate list
};

}  // namespace tp
