// The World is the runtime: it owns every scene object, runs the frame loop (see the lifecycle
// in engine/component.h), schedules routines, keeps time and carries out deferred destruction.
//
// One frame (step):
//   1. time advances by the clock's step (scaled by the time scale)
//   2. pre-frame hooks (input, the input script, the ad service's event pump)
//   3. start of components enabled since the last frame
//   4. physics hooks (contacts delivered as onTriggerEnter/Exit, onCollision)
//   5. update
//   6. routines: next-frame, scaled and real waits that are due, in start order
//   7. lateUpdate
//   8. end-of-frame routines
//   9. post-frame hooks (the scene manager's pending loads, rendering)
//  10. delayed and requested destruction
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/input_state.h"
#include "engine/routine.h"
#include "engine/scene_object.h"
#include "engine/time.h"

namespace tp {

struct RefRemap;

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects -------------------------------------------------------------------------
    // Creates an active root object (awake/onEnable of components added later run at once).
    SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
    // A detached object that belongs to no scene yet: used while a scene is built so a bad
    // file leaves the world untouched. adoptStaged() registers it (and its subtree).
    std::shared_ptr<SceneObject> createStaged(std::string name);
    void adoptStaged(const std::shared_ptr<SceneObject>& root);
    // Copies a template (its subtree, components and field values; references inside the
    // template point into the copy) under parent, at the template's local pose.
    SceneObject* instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    // Destroys the object and its subtree at the end of this frame, or after delay scaled
    // seconds. Destroying twice is harmless.
    void destroy(SceneObject* object, double delaySeconds = 0);
    void destroyComponent(Component* component);
    // Destroys at once (onDisable, onDestroy); for scene swaps between frames.
    void destroyImmediate(SceneObject* object);
    // The same for many objects at once, in one pass over the world's object list (a scene
    // swap destroys every root; one by one that is quadratic in the object count).
    void destroyImmediate(const std::vector<SceneObject*>& objects);
    // Every root object, in creation order.
    std::vector<SceneObject*> roots() const;
    // Active objects with the tag, in creation order; includeInactive adds the inactive ones.
    std::vector<SceneObject*> findAllWithTag(std::string_view tag,
                                             bool includeInactive = false) const;
    SceneObject* findWithTag(std::string_view tag) const;
    // "/Root/Child/..." from the roots (first match in creation order).
    SceneObject* findByPath(std::string_view path) const;
    std::size_t objectCount() const { return objects_.size(); }
    // Unique to this world among every world the process made (an address may be reused).
    std::uint64_t serial() const { return serial_; }

    // --- time and frames -----------------------------------------------------------------
    const Time& time() const { return time_; }
    bool inFrame() const { return inFrame_; }
    // This frame's player input (see engine/input_state.h).
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    void setTimeScale(float scale);
    // Runs one frame of realSeconds (unscaled).
    void step(double realSeconds);
    // Runs frames of the clock until simulated (unscaled) seconds have passed or quit is
    // requested. Returns the number of frames run.
    std::int64_t runFor(Clock& clock, double seconds);

    enum class Phase { PreFrame, Physics, PostFrame };
    // Hooks run every frame at their phase, in the order added. Returns an id for removeHook.
    int addHook(Phase phase, std::function<void()> hook);
    void removeHook(int id);

    // --- routines ------------------------------------------------------------------------
    RoutineHandle startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineHandle handle);
    void stopRoutinesOf(const Component& owner);
    void stopRoutinesOf(const SceneObject& object);
    std::size_t routineCount() const;

    // --- quit ----------------------------------------------------------------------------
    // Sends onApplicationQuit to every active component (once) and stops runFor.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    // True while the world itself is ending (its destructor destroys every object).
    bool tearingDown() const { return tearingDown_; }

    // Delivers a contact to the components of an object (used by the physics glue).
    enum class ContactKind { TriggerEnter, TriggerExit, Collision };
    void deliverContact(SceneObject& object, ContactKind kind, const Contact& contact);

  private:
    friend class SceneObject;
    friend class Component;

    struct RoutineEntry {
        std::uint64_t id;
        Component* owner;
        SceneObject* object;
        Routine::Handle handle;
        WaitKind wait = WaitKind::None;
        double deadline = 0;
        std::int64_t resumedFrame = -1;
        bool stopped = false;
        bool running = false;
    };

    void registerObject(const std::shared_ptr<SceneObject>& object);
    void refreshHierarchy(SceneObject& object);
    void syncComponent(Component& component);
    void addToUpdateList(Component& component);
    void removeFromUpdateList(Component& component);
    void runStarts();
    void resumeRoutines(bool endOfFramePhase);
    void resume(RoutineEntry& entry);
    void armWait(RoutineEntry& entry);
    void sweepRoutines();
    // Marks one routine stopped (counted for the next sweep).
    void markStopped(RoutineEntry& entry);
    // Sweeps now unless in a frame or a destruction is under way (which sweeps at its end).
    void sweepSoon();
    void runHooks(Phase phase);
    void processDestruction();
    void destroyNow(const std::vector<SceneObject*>& roots);
    void destroyTrees(const std::vector<SceneObject*>& roots);
    void copyTree(const SceneObject& source, SceneObject& target, RefRemap& remap,
                  std::vector<std::pair<const Component*, Component*>>& pairs);

    std::uint64_t serial_;
    Time time_;
    InputState input_;
    std::vector<std::shared_ptr<SceneObject>> objects_;  // creation order
    // The root objects in creation order, gathered again from objects_ after the tree changed
    // (an object registered, destroyed or re-parented): lookups by path walk only these.
    const std::vector<SceneObject*>& rootList() const;
    mutable std::vector<SceneObject*> roots_;
    mutable bool rootsStale_ = true;
    // Live, started components whose type has its own update (lateUpdate), in start order;
    // removal leaves nullptr until the end of the frame.
    std::vector<Component*> updateList_;
    std::vector<Component*> lateUpdateList_;
    bool updateListDirty_ = false;
    std::vector<std::weak_ptr<Component>> startQueue_;
    std::vector<RoutineEntry> routines_;
    // The ids of each object's routines in routines_, in start order: stopping the routines of
    // one object (its destruction) looks at its own, not at every routine of the world.
    std::unordered_map<const SceneObject*, std::vector<std::uint64_t>> routinesByObject_;
    std::size_t stoppedRoutines_ = 0;  // stopped entries not yet swept
    bool holdSweep_ = false;           // set while a destruction stops many objects' routines
    std::uint64_t nextRoutineId_ = 1;
    std::uint64_t nextObjectId_ = 1;
    struct DelayedDestroy {
        std::weak_ptr<SceneObject> object;
        double at;
    };
    std::vector<DelayedDestroy> delayed_;
    std::vector<std::weak_ptr<SceneObject>> destroyQueue_;
    std::vector<std::weak_ptr<Component>> componentDestroyQueue_;
    struct Hook {
        int id;
        Phase phase;
        std::shared_ptr<std::function<void()>> fn;  // shared: a hook may remove itself
    };
    std::vector<Hook> hooks_;
    std::vector<std::shared_ptr<std::function<void()>>> dueHooks_;
    int nextHookId_ = 1;
    std::vector<std::shared_ptr<SceneObject>> stagedKeep_;  // holds a copy's subtree while built
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    bool inFrame_ = false;
};

}  // namespace tp
