/*
 * Finds component types, fields and methods by name, and reads JSON values into them with errors
 * that tell where in the scene file they arose. LoadScope carries the file and path down through
 * nested values. References to objects are not resolved while reading but queued by deferRef()
 * with a fixup to run later. MethodCall joins these parts: its type and method are looked up at
 * once, its target arrives through a fixup, and invoke() uses all of them. The copy functions
 * redirect references through a remap table.
 */
#include "engine/reflection.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

namespace tp {
namespace {

// A short description of a JSON value for error messages; long texts are cut.
std::string describeValue(const nlohmann::json& v) {
    std::string text;
    switch (v.type()) {
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "a list of " + std::to_string(v.size());
        case nlohmann::json::value_t::null:
            return "null";
        default:
            text = v.dump();
            break;
    }
    // 37 characters plus three dots keep the text at 40. Lists and objects never get here, so they
    // are not written out in full.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string escapePointerToken(std::string_view key) {
    std::string out;
    for (char c : key) {
        // These are the JSON Pointer escapes: the key "a/b~c" becomes "a~1b~0c", so a slash inside
        // a key cannot be taken for a new level. Working character by character avoids escaping
        // the added tildes again.
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

}  // namespace

LoadScope LoadScope::child(std::string_view key) const {
    // The child is a new scope and the parent stays unchanged. Owner and pending list are passed
    // on, so references found at any depth land in the same queue.
    return LoadScope(file_, path_ + "/" + escapePointerToken(key), owner_, pending_);
}

LoadScope LoadScope::child(std::size_t index) const {
    return LoadScope(file_, path_ + "/" + std::to_string(index), owner_, pending_);
}

Error LoadScope::error(std::string_view expected, const nlohmann::json& got) const {
    return errorText("expected " + std::string(expected) + ", got " + describeValue(got));
}

Error LoadScope::errorText(std::string_view message) const {
    // An empty path means the top of the document and is shown as "/".
    return Error{file_ + ": " + (path_.empty() ? std::string("/") : path_) + ": " +
                 std::string(message)};
}

void LoadScope::deferRef(std::string objectPath, Fixup fixup) const {
    // Without a pending list the reference is dropped quietly and its fixup never runs.
    if (pending_ == nullptr) return;
    // The file and path travel with the entry so that its origin is still known once reading has
    // moved on.
    pending_->push_back({file_, path_, std::move(objectPath), owner_, std::move(fixup)});
}

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
    // A plain search in which the first match wins. The result points into this TypeInfo and must
    // not outlive it.
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view methodName) const {
    for (const auto& m : methods)
        if (m.name == methodName) return &m;
    return nullptr;
}

TypeInfo& TypeRegistry::insert(std::string name, std::type_index type) {
    // Each TypeInfo has its own allocation, so its address stays the same while types_ grows. The
    // raw pointers in both maps and in stored method calls depend on that.
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->typeIndex = type;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    // There is no check for duplicates here: inserting a name again points the lookup at the
    // newest entry, while the older one stays alive in types_.
    byName_[raw->name] = raw;
    byType_[type] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (const auto& t : types_)
        out.push_back(t->name);
    // Sorting makes the result independent of the order of registration.
    std::sort(out.begin(), out.end());
    return out;
}

TypeRegistry& types() {
    static TypeRegistry registry;
    return registry;
}

void MethodCall::invoke() const {
    Component* c = target.getBase();
    // A call whose target has gone, or that was never filled in, does nothing. destroyed() is
    // asked as well because a component can still be reachable after it has been marked as
    // destroyed.
    if (c == nullptr || method == nullptr || c->destroyed()) return;
    method->call(*c, arg);
}

// --- codecs ------------------------------------------------------------------------------

Result<void> readNumbers(const nlohmann::json& v, const LoadScope& s, float* out, std::size_t min,
                         std::size_t max, const char* expected) {
    // out must have room for max numbers. A shorter list leaves the remaining ones untouched, and
    // an error part-way leaves the numbers before it already written.
    if (!v.is_array() || v.size() < min || v.size() > max) return s.error(expected, v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return s.child(i).error("a number", v[i]);
        double d = v[i].get<double>();
        // The limit of 1e30 is well inside the range of a float, so the narrowing below cannot
        // overflow to infinity.
        if (!std::isfinite(d) || std::abs(d) > 1e30)
            return s.child(i).error("a finite number", v[i]);
        out[i] = static_cast<float>(d);
    }
    return {};
}

Result<void> readObjectPath(const nlohmann::json& v, const LoadScope& s,
                            LoadScope::Fixup onResolved) {
    // null means "no object": it succeeds without queueing anything, so onResolved is not called.
    if (v.is_null()) return {};
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        return s.error(FieldCodec<ObjectRef>::expected, v);
    s.deferRef(v.get<std::string>(), std::move(onResolved));
    return {};
}

void FieldCodec<ObjectRef>::copy(ObjectRef& d, const ObjectRef& s, const RefRemap& remap) {
    SceneObject* src = s.get();
    // A reference to an object that was copied too moves to the copy; one to an object outside the
    // group keeps pointing at the original.
    auto it = remap.objects.find(src);
    d = ObjectRef(it != remap.objects.end() ? it->second : src);
}

Result<void> requireComponent(SceneObject* o, std::type_index type, const LoadScope& s,
                              Component** out) {
    for (const auto& c : o->components()) {
        const Component& component = *c;
        if (std::type_index(typeid(component)) == type) {
            *out = c.get();
            return {};
        }
    }
    // Accept derived types as well (a field typed with a base class).
    const TypeInfo* wanted = types().find(type);
    std::string name = wanted != nullptr ? wanted->name : std::string("the required");
    return s.errorText("expected an object with a " + name + " component, but " + o->path() +
                       " has none");
}

// Everything that can be checked from names alone is checked here, so a misspelt type or method is
// reported with its place in the file when loading and not when the call is made.
Result<void> FieldCodec<MethodCall>::read(MethodCall& out, const nlohmann::json& v,
                                          const LoadScope& s) {
    if (!v.is_object()) return s.error(expected, v);
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (it.key() != "object" && it.key() != "component" && it.key() != "method" &&
            it.key() != "arg")
            return s.child(it.key()).errorText(
                "unknown key; expected object, component, method or arg");
    }
    auto text = [&](const char* key) -> const nlohmann::json* {
        auto it = v.find(key);
        return it == v.end() ? nullptr : &*it;
    };
    const nlohmann::json* comp = text("component");
    const nlohmann::json* meth = text("method");
    const nlohmann::json* obj = text("object");
    // A missing key is reported like an explicit null, since a default JSON value stands in for
    // it.
    if (comp == nullptr || !comp->is_string())
        return s.child("component").error("a component type name", comp ? *comp : nlohmann::json());
    if (meth == nullptr || !meth->is_string())
        return s.child("method").error("a method name", meth ? *meth : nlohmann::json());
    // An empty path would silently name the owner itself; "." says that on purpose.
    if (obj == nullptr || !obj->is_string() || obj->get_ref<const std::string&>().empty())
        return s.child("object").error("an object path", obj ? *obj : nlohmann::json());
    // The lookup happens during reading, so component types must be registered before a scene that
    // names them is loaded.
    const TypeInfo* type = types().find(comp->get<std::string>());
    if (type == nullptr)
        return s.child("component")
            .errorText("unknown component type \"" + comp->get<std::string>() + "\"");
    const MethodInfo* method = type->method(meth->get<std::string>());
    if (method == nullptr)
        return s.child("method").errorText("component " + type->name + " has no method \"" +
                                           meth->get<std::string>() + "\"");
    const nlohmann::json* arg = text("arg");
    // The argument must match the method both ways: a missing one is an error, and so is a
    // superfluous one that would otherwise be ignored.
    if (method->takesInt && arg == nullptr)
        return s.child("arg").errorText("method " + method->name +
                                        " takes a whole-number argument");
    if (!method->takesInt && arg != nullptr)
        return s.child("arg").errorText("method " + method->name + " takes no argument");
    if (arg != nullptr) {
        if (auto r = FieldCodec<int>::read(out.arg, *arg, s.child("arg")); !r) return r;
    }
    // Points into the registry's entry, which the call does not own.
    out.method = method;
    LoadScope scope = s.child("object");
    // out is captured by reference, so this MethodCall must stay at the same address until the
    // fixup has run. scope is captured by value because the local one is gone by then, while type
    // belongs to the registry.
    scope.deferRef(obj->get<std::string>(), [&out, type, scope](SceneObject* o) -> Result<void> {
        Component* c = o->getComponent(type->name);
        if (c == nullptr)
            return scope.errorText("expected an object with a " + type->name + " component, but " +
                                   o->path() + " has none");
        out.target = ComponentRef<Component>(c);
        return {};
    });
    return {};
}

void FieldCodec<MethodCall>::copy(MethodCall& d, const MethodCall& s, const RefRemap& remap) {
    // The method description is shared between copies; only the target may differ. If a button and
    // the door it opens are copied together, the new button opens the new door; a button copied
    // alone still opens the old one.
    d.method = s.method;
    d.arg = s.arg;
    Component* src = s.target.getBase();
    auto it = remap.components.find(src);
    d.target = ComponentRef<Component>(it != remap.components.end() ? it->second : src);
}

}  // namespace tp
