// Field codecs and the TypeBuilder used by describe(). Include this in the .cpp that registers
// a component type (it pulls in nlohmann-json).
//
// Scene-data value forms:
//   int              JSON integer within 32 bits
//   float, double    JSON number (finite)
//   bool             true / false
//   std::string      JSON string
//   Vec3             [x, y, z]
//   Color            [r, g, b] or [r, g, b, a], each 0..1
//   ObjectRef        "/Root/Child" (scene path), "Child/Grandchild" (relative to the owner),
//                    "." (the owner), or null for none
//   ComponentRef<T>  an object path as above; the object must carry a T
//   MethodCall       {"object": path, "component": "Type", "method": "name", "arg": 2}
//   std::vector<X>   JSON array of X
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/reflection.h"

namespace tp {

// Left undefined on purpose: a field whose type has no specialization fails to compile. Each codec
// offers a text for error messages, read() for scene data and copy() for duplicating a component.
// Enable lets one specialization serve a whole family of types, as for float and double.
template <class T, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<int> {
    static constexpr const char* expected = "a whole number";
    static Result<void> read(int& out, const nlohmann::json& v, const LoadScope& s) {
        // The JSON form counts, not the value: 2.0 parses as a floating-point number and is
        // refused.
        if (!v.is_number_integer()) return s.error(expected, v);
        auto wide = v.get<std::int64_t>();
        // Must look at the unsigned form, since a huge value wraps when read as signed:
        // 18446744073709551615 becomes -1 in wide and would pass the range test below.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > 0x7fffffffULL)
            return s.error("a whole number within 32 bits", v);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return s.error("a whole number within 32 bits", v);
        out = static_cast<int>(wide);
        return {};
    }
    static void copy(int& d, const int& s, const RefRemap&) { d = s; }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static constexpr const char* expected = "a number";
    static Result<void> read(F& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_number()) return s.error(expected, v);
        double d = v.get<double>();
        // Tested before the cast, because narrowing an out-of-range double is undefined. For a
        // float field 1e39 is finite as a double but above the float maximum of about 3.4e38, so
        // it is refused.
        if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<F>::max()))
            return s.error("a finite number", v);
        out = static_cast<F>(d);
        return {};
    }
    static void copy(F& d, const F& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<bool> {
    static constexpr const char* expected = "true or false";
    static Result<void> read(bool& out, const nlohmann::json& v, const LoadScope& s) {
        // Strict: 0, 1 and "true" are errors, not converted.
        if (!v.is_boolean()) return s.error(expected, v);
        out = v.get<bool>();
        return {};
    }
    static void copy(bool& d, const bool& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* expected = "a text";
    static Result<void> read(std::string& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_string()) return s.error(expected, v);
        out = v.get<std::string>();
        return {};
    }
    static void copy(std::string& d, const std::string& s, const RefRemap&) { d = s; }
};

// Reads a fixed-size array of finite numbers.
Result<void> readNumbers(const nlohmann::json& v, const LoadScope& s, float* out, std::size_t min,
                         std::size_t max, const char* expected);

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* expected = "[x, y]";
    static Result<void> read(Vec2& out, const nlohmann::json& v, const LoadScope& s) {
        // Numbers land in a local array first, so a failed read leaves out as it was. Equal
        // minimum and maximum ask for exactly two.
        float n[2];
        if (auto r = readNumbers(v, s, n, 2, 2, expected); !r) return r;
        out = {n[0], n[1]};
        return {};
    }
    static void copy(Vec2& d, const Vec2& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* expected = "[x, y, z]";
    static Result<void> read(Vec3& out, const nlohmann::json& v, const LoadScope& s) {
        float n[3];
        if (auto r = readNumbers(v, s, n, 3, 3, expected); !r) return r;
        out = {n[0], n[1], n[2]};
        return {};
    }
    static void copy(Vec3& d, const Vec3& s, const RefRemap&) { d = s; }
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* expected = "[r, g, b] or [r, g, b, a] with each 0 to 1";
    static Result<void> read(Color& out, const nlohmann::json& v, const LoadScope& s) {
        // The 1 in the last slot is the alpha of a colour given as three numbers: [1, 0.5, 0]
        // comes out opaque.
        float n[4] = {1, 1, 1, 1};
        if (auto r = readNumbers(v, s, n, 3, 4, expected); !r) return r;
        // Refuses rather than clamps, so 1.2 is an error. The preset alpha passes.
        for (float c : n)
            if (c < 0 || c > 1) return s.error(expected, v);
        out = {n[0], n[1], n[2], n[3]};
        return {};
    }
    static void copy(Color& d, const Color& s, const RefRemap&) { d = s; }
};

// Reads an object path (or null) and defers its resolution; onResolved gets the object.
Result<void> readObjectPath(const nlohmann::json& v, const LoadScope& s,
                            LoadScope::Fixup onResolved);

template <>
struct FieldCodec<ObjectRef> {
    static constexpr const char* expected = "an object path such as \"/Canvas/Panel\", or null";
    static Result<void> read(ObjectRef& out, const nlohmann::json& v, const LoadScope& s) {
        // The callback keeps a reference to out and may run after this function returns, so the
        // field must stay at the same address until the path is resolved.
        return readObjectPath(v, s, [&out](SceneObject* o) -> Result<void> {
            out = ObjectRef(o);
            return {};
        });
    }
    static void copy(ObjectRef& d, const ObjectRef& s, const RefRemap& remap);
};

// Finds a component of the given type on an object, for ComponentRef fields.
Result<void> requireComponent(SceneObject* o, std::type_index type, const LoadScope& s,
                              Component** out);

template <class T>
struct FieldCodec<ComponentRef<T>> {
    static constexpr const char* expected = "an object path to an object with the component";
    static Result<void> read(ComponentRef<T>& out, const nlohmann::json& v, const LoadScope& s) {
        // Copied into the callback because s is only a reference and may be gone when the callback
        // runs; the copy lets a late error still report through the right scope.
        LoadScope scope = s;
        return readObjectPath(v, s, [&out, scope](SceneObject* o) -> Result<void> {
            Component* found = nullptr;
            if (auto r = requireComponent(o, std::type_index(typeid(T)), scope, &found); !r)
                return r;
            // The downcast is unchecked and relies on requireComponent having searched by T's own
            // type index.
            out = ComponentRef<T>(static_cast<T*>(found));
            return {};
        });
    }
    static void copy(ComponentRef<T>& d, const ComponentRef<T>& s, const RefRemap& remap) {
        T* src = s.get();
        // A target listed in the remap is swapped for its counterpart, so a copied group refers to
        // its own members. A target not listed stays shared with the source.
        auto it = remap.components.find(src);
        d = ComponentRef<T>(it != remap.components.end() ? static_cast<T*>(it->second) : src);
    }
};

template <>
struct FieldCodec<MethodCall> {
    static constexpr const char* expected =
        "{\"object\": path, \"component\": type, \"method\": name} with an optional \"arg\"";
    static Result<void> read(MethodCall& out, const nlohmann::json& v, const LoadScope& s);
    static void copy(MethodCall& d, const MethodCall& s, const RefRemap& remap);
};

template <class E>
struct FieldCodec<std::vector<E>> {
    // Joined at run time, hence a std::string under another name than the other codecs' expected;
    // TypeBuilder::field looks for this name first. An int list reads "a list of a whole number".
    // The element codec must have expected, so a list of lists does not compile.
    static inline const std::string expectedText =
        std::string("a list of ") + FieldCodec<E>::expected;
    static Result<void> read(std::vector<E>& out, const nlohmann::json& v, const LoadScope& s) {
        if (!v.is_array()) return s.error(expectedText, v);
        out.clear();
        // Sized in full before any element is read: reference codecs hold on to out[i] until paths
        // are resolved, and growing the vector step by step would move the elements away from
        // under them. Clearing first makes every element start from its default instead of an old
        // value.
        out.resize(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Stops at the first bad element, with the earlier ones already written. The child
            // scope carries the index.
            if (auto r = FieldCodec<E>::read(out[i], v[i], s.child(i)); !r) return r;
        }
        return {};
    }
    static void copy(std::vector<E>& d, const std::vector<E>& s, const RefRemap& remap) {
        // Elements go through their codec one by one, since plain vector assignment would leave
        // references inside them pointing at the source's targets.
        d.resize(s.size());
        for (std::size_t i = 0; i < s.size(); ++i)
            FieldCodec<E>::copy(d[i], s[i], remap);
    }
};

// Fills the TypeInfo it is given, which must outlive the builder. It hides T behind functions
// taking Component&, and their casts are unchecked, so the stored functions must be called only
// with components of type T. Calls chain because each returns the builder.
template <class T>
class TypeBuilder {
  public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& field(const char* name, F T::*member) {
        FieldInfo f;
        f.name = name;
        // Picks the text at compile time: lists have expectedText, the other codecs expected.
        if constexpr (requires { FieldCodec<F>::expectedText; })
            f.expected = FieldCodec<F>::expectedText;
        else
            f.expected = FieldCodec<F>::expected;
        // Captures just the member pointer, by value, so the function stays usable after the
        // builder is gone.
        f.read = [member](Component& c, const nlohmann::json& v, const LoadScope& s) {
            return FieldCodec<F>::read(static_cast<T&>(c).*member, v, s);
        };
        f.copy = [member](Component& dst, const Component& src, const RefRemap& remap) {
            FieldCodec<F>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member,
                                remap);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // The wrapper accepts an int to share one signature with the other overload and drops it; the
    // false marks that the method takes none.
    TypeBuilder& method(const char* name, void (T::*fn)()) {
        info_.methods.push_back(
            {name, false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    // The member pointer's signature selects the overload. A name that T overloads as both void()
    // and void(int) is ambiguous here and needs a cast.
    TypeBuilder& method(const char* name, void (T::*fn)(int)) {
        info_.methods.push_back(
            {name, true, [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(arg); }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

}  // namespace tp
