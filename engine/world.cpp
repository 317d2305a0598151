#include "engine/world.h"

#include <algorithm>
#include <cassert>

#include "engine/reflection.h"
#include "engine/trace.h"

namespace tp {
namespace {
// Fixed steps add up with rounding error (180 steps of 1/60 may sum to 2.9999999999999996)
// and waits often come from float fields (0.1f is 0.1000000015):
// a wait counts as due within this margin.
constexpr double kTimeEpsilon = 1e-6;

// Routines are kept in start order and ids only grow, so an entry is found by binary search:
// a frame resuming many routines must not scan the whole list for each one.
template <class Entries>
auto findRoutine(Entries& routines, std::uint64_t id) {
    auto it = std::lower_bound(routines.begin(), routines.end(), id,
                               [](const auto& e, std::uint64_t wanted) { return e.id < wanted; });
    return it != routines.end() && it->id == id ? it : routines.end();
}
}  // namespace

World::World() {
    static std::uint64_t worlds = 0;
    serial_ = ++worlds;
}

World::~World() {
    // The world ending is every object's end: components hear onDisable and onDestroy, so
    // class-wide references they registered are cleared, as on any destruction.
    tearingDown_ = true;
    destroyNow(roots());
    // Routine frames may hold references into components: destroy them first.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    routinesByObject_.clear();
    updateList_.clear();
    lateUpdateList_.clear();
    for (auto& o : objects_) {
        o->children_.clear();
        o->parent_ = nullptr;
        o->markMoved();
        o->inWorld_ = false;
    }
    objects_.clear();
    roots_.clear();
}

// --- objects -----------------------------------------------------------------------------

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    auto object = std::make_shared<SceneObject>(*this, std::move(name));
    SceneObject* raw = object.get();
    if (parent != nullptr) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    registerObject(object);
    refreshHierarchy(*raw);
    return raw;
}

std::shared_ptr<SceneObject> World::createStaged(std::string name) {
    return std::make_shared<SceneObject>(*this, std::move(name));
}

void World::registerObject(const std::shared_ptr<SceneObject>& object) {
    object->inWorld_ = true;
    objects_.push_back(object);
    rootsStale_ = true;
}

const std::vector<SceneObject*>& World::rootList() const {
    if (rootsStale_) {
        roots_.clear();
        for (const auto& o : objects_)
            if (o->parent_ == nullptr && o->inWorld_) roots_.push_back(o.get());
        rootsStale_ = false;
    }
    return roots_;
}

void World::adoptStaged(const std::shared_ptr<SceneObject>& root) {
    // Register the whole subtree in pre-order (creation order of the file), then activate.
    std::vector<SceneObject*> stack{root.get()};
    std::vector<SceneObject*> order;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it)
            stack.push_back(*it);
    }
    for (SceneObject* o : order)
        registerObject(o->shared_from_this());
    refreshHierarchy(*root);
}

std::vector<SceneObject*> World::roots() const {
    return rootList();
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag, bool includeInactive) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_) {
        if (o->tag_ != tag || o->destroyRequested_ || !o->inWorld_) continue;
        if (includeInactive || o->activeInHierarchy_) out.push_back(o.get());
    }
    return out;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->tag_ == tag && o->activeInHierarchy_ && !o->destroyRequested_ && o->inWorld_)
            return o.get();
    return nullptr;
}

SceneObject* World::findByPath(std::string_view path) const {
    if (path.empty() || path.front() != '/') return nullptr;
    path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (SceneObject* o : rootList()) {
        if (o->parent_ != nullptr || o->name_ != rootName || o->destroyRequested_ || !o->inWorld_)
            continue;
        if (SceneObject* found = o->findChild(rest)) return found;
    }
    return nullptr;
}

void World::destroy(SceneObject* object, double delaySeconds) {
    if (object == nullptr || object->destroyRequested_) return;
    if (delaySeconds > 0) {
        delayed_.push_back({object->weak_from_this(), time_.scaledTime + delaySeconds});
        return;
    }
    object->destroyRequested_ = true;
    destroyQueue_.push_back(object->weak_from_this());
}

void World::destroyImmediate(SceneObject* object) {
    if (object == nullptr) return;
    destroyNow({object});
}

void World::destroyImmediate(const std::vector<SceneObject*>& objects) {
    std::vector<SceneObject*> present;
    present.reserve(objects.size());
    for (SceneObject* o : objects)
        if (o != nullptr) present.push_back(o);
    destroyNow(present);
}

void World::destroyComponent(Component* component) {
    if (component == nullptr || component->destroyed_) return;
    component->destroyed_ = true;
    ++component->object_->componentsStamp_;
    componentDestroyQueue_.push_back(component->weak_from_this());
}

// --- activation and the lifecycle --------------------------------------------------------

void World::refreshHierarchy(SceneObject& object) {
    const bool parentActive = object.parent_ == nullptr || object.parent_->activeInHierarchy_;
    const bool nowActive = object.inWorld_ && object.activeSelf_ && parentActive;
    const bool changed = nowActive != object.activeInHierarchy_;
    object.activeInHierarchy_ = nowActive;
    if (changed) {
        // The world's own end hides nothing a player would see: no panel events then.
        if (object.panel_ && !tearingDown_)
            trace().emit(nowActive ? "panel_shown" : "panel_hidden", {{"path", object.path()}});
        if (!nowActive) stopRoutinesOf(object);
    }
    // Hooks may change the tree while we walk it: walk by index over live vectors and let each
    // visit recompute from the current flags, so every component ends up in its right state.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component* c = object.components_[i].get();
        syncComponent(*c);
    }
    if (!changed) return;
    for (std::size_t i = 0; i < object.children_.size(); ++i)
        refreshHierarchy(*object.children_[i]);
}

void World::syncComponent(Component& c) {
    SceneObject& o = *c.object_;
    const bool shouldLive = o.activeInHierarchy_ && c.enabled_ && !c.destroyed_ && o.inWorld_;
    if (shouldLive && !c.live_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
            // awake may have deactivated the object or disabled the component.
            if (!(o.activeInHierarchy_ && c.enabled_ && !c.destroyed_)) return;
        }
        c.live_ = true;
        c.onEnable();
        if (!c.live_) return;
        if (!c.started_) {
            if (!c.startQueued_) {
                c.startQueued_ = true;
                startQueue_.push_back(c.weak_from_this());
            }
        } else {
            addToUpdateList(c);
        }
    } else if (!shouldLive && c.live_) {
        c.live_ = false;
        removeFromUpdateList(c);
        c.onDisable();
    } else if (!c.awoken_ && o.activeInHierarchy_ && o.inWorld_ && !c.destroyed_ && !c.enabled_) {
        // A disabled component on an active object is still awoken, as the object exists.
        c.awoken_ = true;
        c.awake();
    }
}

namespace {

void addToList(std::vector<Component*>& list, std::int32_t& slot, Component& c) {
    if (slot >= 0) return;
    slot = static_cast<std::int32_t>(list.size());
    list.push_back(&c);
}

bool removeFromList(std::vector<Component*>& list, std::int32_t& slot) {
    if (slot < 0) return false;
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    return true;
}

void compactList(std::vector<Component*>& list, std::int32_t Component::*slot) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->*slot = static_cast<std::int32_t>(i);
}

}  // namespace

void World::addToUpdateList(Component& c) {
    // A type registered without its own update or lateUpdate would only run Component's empty
    // one: it stays off that list, so a frame costs nothing for the many components that never
    // use the hook. Unregistered types are assumed to have both.
    if (c.type_ == nullptr || c.type_->hasUpdate) addToList(updateList_, c.updateSlot_, c);
    if (c.type_ == nullptr || c.type_->hasLateUpdate)
        addToList(lateUpdateList_, c.lateUpdateSlot_, c);
}

void World::removeFromUpdateList(Component& c) {
    const bool fromUpdates = removeFromList(updateList_, c.updateSlot_);
    const bool fromLateUpdates = removeFromList(lateUpdateList_, c.lateUpdateSlot_);
    if (fromUpdates || fromLateUpdates) updateListDirty_ = true;
}

void World::runStarts() {
    // Starts may enable further components: those start in this same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        std::shared_ptr<Component> c = startQueue_[i].lock();
        if (!c) continue;
        c->startQueued_ = false;
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        c->start();
        if (c->live_) addToUpdateList(*c);
    }
    startQueue_.clear();
}

// --- routines ----------------------------------------------------------------------------

RoutineHandle World::startRoutine(Component& owner, Routine routine) {
    if (!routine.valid() || !owner.object_->activeInHierarchy_ || owner.destroyed_) return {};
    RoutineEntry entry{nextRoutineId_++, &owner, owner.object_, routine.release()};
    const std::uint64_t id = entry.id;
    routines_.push_back(entry);
    routinesByObject_[entry.object].push_back(id);
    // Run synchronously up to the first wait, like any function call.
    resume(routines_.back());
    return RoutineHandle{id};
}

void World::resume(RoutineEntry& entryRef) {
    const std::uint64_t id = entryRef.id;
    Routine::Handle h = entryRef.handle;
    entryRef.running = true;
    entryRef.resumedFrame = time_.frameCount;
    h.resume();
    // The vector may have grown while the routine ran: find the entry again.
    auto it = findRoutine(routines_, id);
    assert(it != routines_.end());
    it->running = false;
    if (h.done()) {
        markStopped(*it);
        return;
    }
    armWait(*it);
}

void World::armWait(RoutineEntry& entry) {
    auto& promise = entry.handle.promise();
    entry.wait = promise.waitKind;
    switch (entry.wait) {
        case WaitKind::Scaled:
            entry.deadline = time_.scaledTime + promise.waitSeconds;
            break;
        case WaitKind::Real:
            entry.deadline = time_.realTime + promise.waitSeconds;
            break;
        default:
            entry.deadline = 0;
            break;
    }
}

void World::resumeRoutines(bool endOfFramePhase) {
    // Only routines that existed when the phase began are considered; ones started during it
    // have already run up to their first wait.
    const std::size_t count = routines_.size();
    std::vector<std::uint64_t> due;
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineEntry& e = routines_[i];
        if (e.stopped || e.running) continue;
        bool ready = false;
        if (endOfFramePhase) {
            ready = e.wait == WaitKind::EndOfFrame;
        } else if (e.resumedFrame != time_.frameCount) {
            switch (e.wait) {
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::Scaled:
                    ready = time_.scaledTime + kTimeEpsilon >= e.deadline;
                    break;
                case WaitKind::Real:
                    ready = time_.realTime + kTimeEpsilon >= e.deadline;
                    break;
                default:
                    break;
            }
        }
        if (ready) due.push_back(e.id);
    }
    for (std::uint64_t id : due) {
        auto it = findRoutine(routines_, id);
        if (it == routines_.end() || it->stopped) continue;
        resume(*it);
    }
    sweepRoutines();
}

void World::markStopped(RoutineEntry& entry) {
    if (entry.stopped) return;
    entry.stopped = true;
    ++stoppedRoutines_;
}

void World::sweepSoon() {
    if (!inFrame_ && !holdSweep_) sweepRoutines();
}

void World::sweepRoutines() {
    if (stoppedRoutines_ == 0) return;
    auto dead = [](const RoutineEntry& e) { return e.stopped && !e.running; };
    for (auto& e : routines_) {
        if (!dead(e)) continue;
        if (e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        --stoppedRoutines_;
        if (auto it = routinesByObject_.find(e.object); it != routinesByObject_.end()) {
            std::erase(it->second, e.id);
            if (it->second.empty()) routinesByObject_.erase(it);
        }
    }
    std::erase_if(routines_, dead);
}

void World::stopRoutine(RoutineHandle handle) {
    if (auto it = findRoutine(routines_, handle.id); it != routines_.end()) markStopped(*it);
    sweepSoon();
}

void World::stopRoutinesOf(const Component& owner) {
    const auto ids = routinesByObject_.find(owner.object_);
    if (ids == routinesByObject_.end()) return;
    for (std::uint64_t id : ids->second)
        if (auto it = findRoutine(routines_, id); it != routines_.end() && it->owner == &owner)
            markStopped(*it);
    sweepSoon();
}

void World::stopRoutinesOf(const SceneObject& object) {
    const auto ids = routinesByObject_.find(&object);
    if (ids == routinesByObject_.end()) return;
    for (std::uint64_t id : ids->second)
        if (auto it = findRoutine(routines_, id); it != routines_.end()) markStopped(*it);
    sweepSoon();
}

std::size_t World::routineCount() const {
    return static_cast<std::size_t>(std::count_if(
        routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.stopped; }));
}

// --- frames ------------------------------------------------------------------------------

void World::setTimeScale(float scale) {
    if (scale < 0) scale = 0;
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    trace().emit("time_scale", {{"scale", static_cast<double>(scale)}});
}

int World::addHook(Phase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_.push_back({id, phase, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void World::removeHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

void World::runHooks(Phase phase) {
    // Hooks may add or remove hooks: run the ones present when the phase began.
    auto due = std::move(dueHooks_);
    due.clear();
    for (const auto& h : hooks_)
        if (h.phase == phase) due.push_back(h.fn);
    for (auto& fn : due)
        (*fn)();
    due.clear();
    dueHooks_ = std::move(due);
}

void World::step(double realSeconds) {
    inFrame_ = true;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = static_cast<float>(realSeconds);
    time_.deltaTime = static_cast<float>(realSeconds * time_.timeScale);
    time_.realTime += realSeconds;
    time_.scaledTime += realSeconds * time_.timeScale;
    trace().setTime(time_.realTime, time_.frameCount);

    input_.beginFrame();
    runHooks(Phase::PreFrame);
    runStarts();
    runHooks(Phase::Physics);

    // The lists may grow while they are walked (an update enabling a component): index, do
    // not iterate, and update only the entries there when the phase began.
    // Components and their objects lie all over the heap: each is fetched a few entries ahead
    // (the object once its component has arrived), so thousands of updates do not wait on
    // memory one after another.
    const std::size_t n = updateList_.size();
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * kAhead < n) __builtin_prefetch(updateList_[i + 2 * kAhead]);
        if (i + kAhead < n)
            if (const Component* ahead = updateList_[i + kAhead]) {
                // The object's transform spans its first two cache lines.
                const char* object = reinterpret_cast<const char*>(ahead->object_);
                __builtin_prefetch(object);
                __builtin_prefetch(object + 64);
            }
        if (Component* c = updateList_[i]; c != nullptr && c->live_) c->update();
    }
    resumeRoutines(false);
    for (std::size_t i = 0; i < lateUpdateList_.size(); ++i)
        if (Component* c = lateUpdateList_[i]; c != nullptr && c->live_) c->lateUpdate();
    resumeRoutines(true);

    runHooks(Phase::PostFrame);
    processDestruction();
    inFrame_ = false;
    sweepRoutines();
}

std::int64_t World::runFor(Clock& clock, double seconds) {
    std::int64_t frames = 0;
    const double end = time_.realTime + seconds - kTimeEpsilon;
    while (!quitRequested_ && time_.realTime < end) {
        step(clock.nextFrameSeconds());
        ++frames;
    }
    return frames;
}

void World::processDestruction() {
    for (auto& d : delayed_) {
        if (d.at <= time_.scaledTime + kTimeEpsilon) {
            if (auto o = d.object.lock()) destroy(o.get());
            d.object.reset();
        }
    }
    std::erase_if(delayed_, [](const DelayedDestroy& d) { return d.object.expired(); });

    // Destruction hooks may request more destruction: loop until quiet.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& weak : components) {
            auto c = weak.lock();
            if (!c) continue;
            syncComponent(*c);
            stopRoutinesOf(*c);
            if (c->awoken_) c->onDestroy();
            std::erase(c->object_->components_, c);
            ++c->object_->componentsStamp_;
        }
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        // Held here as well: an object already out of the world may be owned only by whoever
        // asked for its destruction, and an earlier tree's onDestroy may let go of it.
        std::vector<SceneObject*> doomed;
        std::vector<std::shared_ptr<SceneObject>> held;
        for (auto& weak : queue)
            if (auto o = weak.lock()) {
                doomed.push_back(o.get());
                held.push_back(std::move(o));
            }
        destroyNow(doomed);
    }
    if (updateListDirty_) {
        compactList(updateList_, &Component::updateSlot_);
        compactList(lateUpdateList_, &Component::lateUpdateSlot_);
        updateListDirty_ = false;
    }
}

void World::destroyNow(const std::vector<SceneObject*>& roots) {
    // The routines stopped on the way are swept once, at the end, not once per object.
    const bool held = holdSweep_;
    holdSweep_ = true;
    destroyTrees(roots);
    holdSweep_ = held;
    sweepSoon();
}

void World::destroyTrees(const std::vector<SceneObject*>& roots) {
    // Every object of every tree stays alive until all are unlinked from each other and from
    // the world, even when one's onDestroy destroys another of the trees (or its own).
    std::vector<std::shared_ptr<SceneObject>> keep;
    for (SceneObject* root : roots)
        if (root->inWorld_) keep.push_back(root->shared_from_this());
    std::vector<SceneObject*> order;
    for (SceneObject* root : roots) {
        if (!root->inWorld_) continue;
        // Deactivate the whole subtree first (onDisable everywhere), then onDestroy, children
        // before parents, then unlink.
        root->destroyRequested_ = true;
        root->activeSelf_ = false;
        refreshHierarchy(*root);
        const std::size_t first = order.size();
        std::vector<SceneObject*> stack{root};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (!o->inWorld_) continue;
            order.push_back(o);
            keep.push_back(o->shared_from_this());
            for (SceneObject* c : o->children_)
                stack.push_back(c);
        }
        for (std::size_t i = order.size(); i > first; --i) {
            SceneObject* o = order[i - 1];
            stopRoutinesOf(*o);
            ++o->componentsStamp_;
            for (auto& c : o->components_) {
                c->destroyed_ = true;
                removeFromUpdateList(*c);
                stopRoutinesOf(*c);
                if (c->awoken_) c->onDestroy();
            }
        }
        if (root->parent_ != nullptr) std::erase(root->parent_->children_, root);
        root->parent_ = nullptr;
        root->markMoved();
        for (std::size_t i = first; i < order.size(); ++i)
            order[i]->inWorld_ = false;
    }
    std::erase_if(objects_, [](const std::shared_ptr<SceneObject>& o) { return !o->inWorld_; });
    rootsStale_ = true;
    for (SceneObject* o : order) {
        o->children_.clear();
        o->parent_ = nullptr;
        o->markMoved();
    }
}

void World::quit() {
    if (quitRequested_) return;
    quitRequested_ = true;
    std::vector<std::shared_ptr<Component>> live;
    for (const auto& o : objects_)
        for (const auto& c : o->components_)
            if (c->live_) live.push_back(c);
    for (auto& c : live)
        c->onApplicationQuit();
    trace().emit("quit");
}

void World::deliverContact(SceneObject& object, ContactKind kind, const Contact& contact) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        std::shared_ptr<Component> c = object.components_[i];
        if (!c->live_) continue;
        switch (kind) {
            case ContactKind::TriggerEnter:
                c->onTriggerEnter(contact);
                break;
            case ContactKind::TriggerExit:
                c->onTriggerExit(contact);
                break;
            case ContactKind::Collision:
                c->onCollision(contact);
                break;
        }
    }
}

// --- templates ---------------------------------------------------------------------------

void World::copyTree(const SceneObject& source, SceneObject& target, RefRemap& remap,
                     std::vector<std::pair<const Component*, Component*>>& pairs) {
    remap.objects[&source] = &target;
    target.tag_ = source.tag_;
    target.layer_ = source.layer_;
    target.activeSelf_ = source.activeSelf_;
    target.panel_ = source.panel_;
    target.localPosition_ = source.localPosition_;
    target.localRotation_ = source.localRotation_;
    target.localScale_ = source.localScale_;
    for (const auto& c : source.components_) {
        if (c->destroyed_ || c->type_ == nullptr) continue;
        std::shared_ptr<Component> copy = c->type_->create();
        copy->type_ = c->type_;
        copy->enabled_ = c->enabled_;
        copy->object_ = &target;
        copy->world_ = this;
        remap.components[c.get()] = copy.get();
        pairs.emplace_back(c.get(), copy.get());
        target.components_.push_back(std::move(copy));
        ++target.componentsStamp_;
    }
    for (const SceneObject* child : source.children_) {
        auto childCopy = std::make_shared<SceneObject>(*this, child->name_);
        childCopy->parent_ = &target;
        target.children_.push_back(childCopy.get());
        // The staged tree is held by the shared_ptrs in the remap's keep list below.
        copyTree(*child, *childCopy, remap, pairs);
        stagedKeep_.push_back(std::move(childCopy));
    }
}

SceneObject* World::instantiate(const SceneObject& source, SceneObject* parent) {
    auto root = std::make_shared<SceneObject>(*this, source.name_);
    RefRemap remap;
    std::vector<std::pair<const Component*, Component*>> pairs;
    copyTree(source, *root, remap, pairs);
    for (auto& [src, dst] : pairs)
        for (const FieldInfo& f : src->type_->fields)
            f.copy(*dst, *src, remap);
    if (parent != nullptr) {
        root->parent_ = parent;
        parent->children_.push_back(root.get());
    }
    adoptStaged(root);
    stagedKeep_.clear();
    return root.get();
}

}  // namespace tp
