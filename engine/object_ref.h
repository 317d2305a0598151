// Non-owning references to scene objects and components that know when their target is gone:
// the liveness test the game uses before touching an optional reference.
#pragma once

#include <memory>

namespace tp {

class SceneObject;
class Component;

class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(SceneObject* object);  // NOLINT: a raw object converts implicitly
    // The object, or nullptr when empty or destroyed.
    SceneObject* get() const { return target_.lock().get(); }
    SceneObject* operator->() const { return get(); }
    explicit operator bool() const { return !target_.expired(); }
    bool operator==(const ObjectRef& other) const { return get() == other.get(); }

  private:
    std::weak_ptr<SceneObject> target_;
};

class ComponentRefBase {
  public:
    ComponentRefBase() = default;
    explicit ComponentRefBase(Component* component);
    Component* getBase() const { return target_.lock().get(); }
    explicit operator bool() const { return !target_.expired(); }

  protected:
    std::weak_ptr<Component> target_;
};

template <class T>
class ComponentRef : public ComponentRefBase {
  public:
    ComponentRef() = default;
    ComponentRef(T* component) : ComponentRefBase(component) {}  // NOLINT
    T* get() const { return static_cast<T*>(getBase()); }
    T* operator->() const { return get(); }
};

}  // namespace tp
