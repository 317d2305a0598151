// Scene objects: the named, tagged, transformable nodes that hold components.
//
// Objects are owned by the World (shared_ptr in creation order); everything else holds raw
// pointers valid for the current frame or ObjectRef across frames. Destruction is deferred to
// the end of the frame, so raw pointers taken during a frame stay valid until it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

class World;

class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    SceneObject(World& world, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    std::uint64_t id() const { return id_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    // Own active flag and the effective one (this and every ancestor active).
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Objects marked as panels report their activation in the trace.
    bool isPanel() const { return panel_; }
    void setPanel(bool panel) { panel_ = panel; }

    // Root objects marked so survive scene loads (with their children).
    bool survivesLoads() const { return survives_; }
    void setSurvivesLoads(bool survives) { survives_ = survives; }

    // True once destroy was requested; the object goes away at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }
    // True while the object is registered with the world (false for staging and dead objects).
    bool inWorld() const { return inWorld_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Re-parents; keepWorldPose keeps the world position and rotation.
    void setParent(SceneObject* parent, bool keepWorldPose = true);
    // "/Root/Child" for a root-based path.
    std::string path() const;
    // Finds a descendant by a relative path "A/B" (no leading slash); nullptr if none.
    SceneObject* findChild(std::string_view relativePath) const;

    // Transform. Local values are relative to the parent; world values account for every parent.
    // World values are cached: a change of a local value marks the object and its subtree
    // stale, and the next read recomputes them from the parent's (the same arithmetic as a walk
    // up the chain, so the values are identical).
    const Vec3& localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p) {
        localPosition_ = p;
        markMoved();
    }
    const Quat& localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q) {
        localRotation_ = q;
        markMoved();
    }
    const Vec3& localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        markMoved();
    }
    // All three local values at once, marked moved once (a clip player posing a part).
    void setLocalPose(const Vec3& p, const Quat& q, const Vec3& s) {
        localPosition_ = p;
        localRotation_ = q;
        localScale_ = s;
        markMoved();
    }
    Vec3 position() const {
        // A root's world values are its local ones.
        if (parent_ == nullptr) return localPosition_;
        if (worldStale_) refreshWorld();
        return worldPosition_;
    }
    void setPosition(const Vec3& worldPosition) {
        if (parent_ == nullptr)
            setLocalPosition(worldPosition);
        else
            setPositionUnderParent(worldPosition);
    }
    Quat rotation() const {
        if (parent_ == nullptr) return localRotation_;
        if (worldStale_) refreshWorld();
        return worldRotation_;
    }
    // Changes each time the world pose may have changed (this object or an ancestor moved) since
    // it was last read: a reader that remembers it after reading the pose can skip the next read
    // while it is the same.
    std::uint32_t poseStamp() const { return poseStamp_; }
    void setRotation(const Quat& worldRotation);
    Vec3 eulerAngles() const;  // world rotation in degrees
    void setEulerAngles(const Vec3& degrees);
    Vec3 forward() const;  // world +z of this object
    Vec3 right() const;
    Vec3 up() const;
    Vec3 transformPoint(const Vec3& local) const;

    // Components, in the order they were added.
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added, marked destroyed or removed: a lookup cached with
    // it stays right while it is the same.
    std::uint32_t componentsStamp() const { return componentsStamp_; }
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const;
    Component* getComponent(std::string_view typeName) const;
    // Adds a registered component type; on an active object it is awoken and enabled at once.
    template <class T>
    T* addComponent();
    Component* addComponent(std::string_view typeName);
    Component* addComponent(std::shared_ptr<Component> component);

  private:
    friend class World;
    friend class Component;

    // Marks this object's world pose and its subtree's stale. A stale object's descendants are
    // all stale (a read freshens the ancestors first), so the walk stops at one already stale.
    // A root caches nothing (its world values are its local ones); its flag says that its
    // descendants are all stale, until a child is read. The stamp counts every change.
    void markMoved() {
        ++poseStamp_;
        if (worldStale_) return;
        worldStale_ = true;
        if (!children_.empty()) markChildrenMoved();
    }
    // The same without the early stop: for a new place in the tree, where the flag of what was
    // a root says nothing.
    void markMovedAlways() {
        worldStale_ = true;
        ++poseStamp_;
        if (!children_.empty()) markChildrenMoved();
    }
    void markChildrenMoved();
    void refreshWorld() const;
    void setPositionUnderParent(const Vec3& worldPosition);

    World* world_;
    std::uint64_t id_;
    // The transform first and together: what a frame's updates touch most, the local values
    // beside the flag and stamp each write of them updates.
    mutable bool worldStale_ = true;
    std::uint32_t poseStamp_ = 0;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    mutable Vec3 worldPosition_{0, 0, 0};
    mutable Quat worldRotation_{1, 0, 0, 0};
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool panel_ = false;
    bool survives_ = false;
    bool destroyRequested_ = false;
    bool inWorld_ = false;
    std::uint32_t componentsStamp_ = 0;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* SceneObject::getComponentInChildren() const {
    if (T* own = getComponent<T>()) return own;
    for (SceneObject* child : children_)
        if (T* found = child->getComponentInChildren<T>()) return found;
    return nullptr;
}

template <class T>
T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(std::make_shared<T>()));
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace tp
