// Reflection of component types: each type registers its scene-data fields (name -> member)
// and bound methods (name -> callable with an optional int argument) once, in a static
//   static void describe(tp::TypeBuilder<MyComponent>& t);
// so the scene loader can set fields, resolve references by path and bind buttons and
// animation events by method name, and templates can be copied field by field.
// Field codecs live in engine/type_builder.h, which .cpp files include to register.
#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/object_ref.h"
#include "engine/result.h"

namespace tp {

class Component;
class SceneObject;

// Maps template objects and components to their copies while a template is instantiated,
// so references inside the copied tree point into the copy.
struct RefRemap {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

struct PendingRef;

// What a field codec sees while it reads one value of scene data.
class LoadScope {
  public:
    using Fixup = std::function<Result<void>(SceneObject* target)>;

    LoadScope(std::string file, std::string jsonPath, SceneObject* owner,
              std::vector<PendingRef>* pending)
        : file_(std::move(file)), path_(std::move(jsonPath)), owner_(owner), pending_(pending) {}

    const std::string& jsonPath() const { return path_; }
    const std::string& file() const { return file_; }
    SceneObject* owner() const { return owner_; }
    // A scope for an element or member below this one.
    LoadScope child(std::string_view key) const;
    LoadScope child(std::size_t index) const;

    // "<file>: <json path>: expected <expected>, got <what>".
    Error error(std::string_view expected, const nlohmann::json& got) const;
    Error errorText(std::string_view message) const;
    // Resolves an object path after every object of the scene exists, then calls fixup.
    void deferRef(std::string objectPath, Fixup fixup) const;

  private:
    std::string file_;
    std::string path_;
    SceneObject* owner_;
    std::vector<PendingRef>* pending_;
};

struct PendingRef {
    std::string file;
    std::string jsonPath;
    std::string objectPath;
    SceneObject* owner;
    LoadScope::Fixup fixup;
};

struct FieldInfo {
    std::string name;
    std::string expected;  // what a value must look like, for errors and documentation
    std::function<Result<void>(Component&, const nlohmann::json&, const LoadScope&)> read;
    std::function<void(Component& dst, const Component& src, const RefRemap&)> copy;
};

struct MethodInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Component&, int)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index typeIndex{typeid(void)};
    std::function<std::shared_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Whether the type has its own update / lateUpdate; the runtime calls only those it has.
    bool hasUpdate = true;
    bool hasLateUpdate = true;
    const FieldInfo* field(std::string_view name) const;
    const MethodInfo* method(std::string_view name) const;
};

class TypeRegistry {
  public:
    // Registers T under name (idempotent for the same T and name). T must have describe().
    template <class T>
    const TypeInfo& add(std::string name);
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<std::string> names() const;

  private:
    TypeInfo& insert(std::string name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// The process-wide registry. Filled at start-up on the main thread, read-only afterwards.
TypeRegistry& types();

// A method bound in scene data: an object path, a component type on it, a method name and an
// optional int argument. Invoking a binding whose target is gone does nothing.
struct MethodCall {
    ComponentRef<Component> target;
    const MethodInfo* method = nullptr;
    int arg = 0;
    void invoke() const;
    bool valid() const { return method != nullptr && static_cast<bool>(target); }
};

template <class T>
class TypeBuilder;

namespace detail {
// Tells whether T declares (or inherits from a class between it and Component) its own update
// or lateUpdate: a class derived from T names the hook, and the class of the member pointer is
// where the hook was last declared. A hook the probe cannot name (a private override) counts as
// its own, as does every hook of a final type.
template <class T>
struct HookProbe : T {
    static constexpr bool ownUpdate() {
        if constexpr (requires { &HookProbe::update; })
            return !std::is_same_v<decltype(&HookProbe::update), void (Component::*)()>;
        else
            return true;
    }
    static constexpr bool ownLateUpdate() {
        if constexpr (requires { &HookProbe::lateUpdate; })
            return !std::is_same_v<decltype(&HookProbe::lateUpdate), void (Component::*)()>;
        else
            return true;
    }
};
template <class T>
constexpr bool hasOwnUpdate() {
    if constexpr (std::is_final_v<T>)
        return true;
    else
        return HookProbe<T>::ownUpdate();
}
template <class T>
constexpr bool hasOwnLateUpdate() {
    if constexpr (std::is_final_v<T>)
        return true;
    else
        return HookProbe<T>::ownLateUpdate();
}
}  // namespace detail

template <class T>
const TypeInfo& TypeRegistry::add(std::string name) {
    if (const TypeInfo* existing = find(std::type_index(typeid(T)))) return *existing;
    TypeInfo& info = insert(std::move(name), std::type_index(typeid(T)));
    info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    info.hasUpdate = detail::hasOwnUpdate<T>();
    info.hasLateUpdate = detail::hasOwnLateUpdate<T>();
    TypeBuilder<T> builder(info);
    T::describe(builder);
    return info;
}

}  // namespace tp
