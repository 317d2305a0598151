/*
 * Keeps the object tree, its lazily computed world poses and the attached components consistent.
 * Local values are what is stored; a world position or rotation is derived from the parent when
 * read and cached until something above it moves. Changes to activity, parent or components are
 * passed on to the world only while the object is registered there, so a staged object merely
 * records them.
 */
#include "engine/scene_object.h"

#include <cassert>

#include "engine/reflection.h"
#include "engine/world.h"

namespace tp {

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), id_(world.nextObjectId_++), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (inWorld_) world_->refreshHierarchy(*this);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorldPose) {
    if (parent == parent_) return;
    // Walks up from the new parent; meeting this object means the link would close a loop. Where
    // asserts are compiled out, the call returns with nothing changed.
    for (SceneObject* p = parent; p != nullptr; p = p->parent_) {
        assert(p != this && "an object cannot become its own descendant");
        if (p == this) return;
    }
    // Read before the links change, since both values are derived through the old parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    world_->rootsStale_ = true;
    markMovedAlways();
    // Without this the local values stay, so the object jumps to the same offset under its new
    // parent. Scale is not adjusted in either case.
    if (keepWorldPose) {
        setPosition(worldPos);
        setRotation(worldRot);
    }
    if (inWorld_) world_->refreshHierarchy(*this);
}

std::string SceneObject::path() const {
    std::string p = parent_ != nullptr ? parent_->path() : std::string();
    return p + "/" + name_;
}

// Empty and "." parts are skipped and ".." climbs, so from /Room/Door the path "../Lamp" gives
// /Room/Lamp. An empty path returns this object. Among children of the same name the first is
// taken, without going back to try the next.
SceneObject* SceneObject::findChild(std::string_view relativePath) const {
    const SceneObject* current = this;
    while (!relativePath.empty()) {
        std::size_t slash = relativePath.find('/');
        std::string_view part = relativePath.substr(0, slash);
        relativePath =
            slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = current->parent_;
            if (current == nullptr) return nullptr;
            continue;
        }
        const SceneObject* next = nullptr;
        for (const SceneObject* child : current->children_) {
            if (child->name_ == part) {
                next = child;
                break;
            }
        }
        if (next == nullptr) return nullptr;
        current = next;
    }
    return const_cast<SceneObject*>(current);
}

void SceneObject::markChildrenMoved() {
    for (SceneObject* child : children_)
        child->markMoved();
}

void SceneObject::refreshWorld() const {
    if (parent_ == nullptr) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
    } else {
        // Reading the parent's pose refreshes it first if stale, so the recursion climbs as far as
        // needed.
        worldPosition_ = parent_->transformPoint(localPosition_);
        worldRotation_ = parent_->rotation() * localRotation_;
        // The parent is fresh now (a root: one of its children is), so its next change must
        // reach the children again.
        parent_->worldStale_ = false;
    }
    worldStale_ = false;
}

Vec3 SceneObject::transformPoint(const Vec3& local) const {
    return position() + rotation() * (localScale_ * local);
}

void SceneObject::setPositionUnderParent(const Vec3& worldPosition) {
    // Undoes transformPoint in reverse order. With an unrotated parent at x 10 and scale 2, world
    // x 12 gives rel 2 and local 1. An axis of zero scale gets 0 instead of a division by zero.
    const Vec3 rel = glm::inverse(parent_->rotation()) * (worldPosition - parent_->position());
    const Vec3 s = parent_->localScale_;
    setLocalPosition(
        {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0});
}

void SceneObject::setRotation(const Quat& worldRotation) {
    setLocalRotation(parent_ == nullptr ? worldRotation
                                        : glm::inverse(parent_->rotation()) * worldRotation);
}

Vec3 SceneObject::eulerAngles() const {
    return eulerFromQuat(rotation());
}
void SceneObject::setEulerAngles(const Vec3& degrees) {
    setRotation(quatFromEuler(degrees));
}
Vec3 SceneObject::forward() const {
    return rotation() * kForward;
}
Vec3 SceneObject::right() const {
    return rotation() * kRight;
}
Vec3 SceneObject::up() const {
    return rotation() * kUp;
}

Component* SceneObject::getComponent(std::string_view typeName) const {
    for (const auto& c : components_)
        if (!c->destroyed() && c->typeName() == typeName) return c.get();
    return nullptr;
}

Component* SceneObject::addComponent(std::string_view typeName) {
    const TypeInfo* info = types().find(typeName);
    if (info == nullptr) return nullptr;
    return addComponent(info->create());
}

Component* SceneObject::addComponent(std::shared_ptr<Component> component) {
    Component* c = component.get();
    c->object_ = this;
    c->world_ = world_;
    if (c->type_ == nullptr) c->type_ = types().find(std::type_index(typeid(*c)));
    components_.push_back(std::move(component));
    // The owner, type and list entry are in place and the stamp has changed before the world is
    // told, so code run when the component awakes can already look it up.
    ++componentsStamp_;
    if (inWorld_) world_->syncComponent(*c);
    return c;
}

}  // namespace tp
