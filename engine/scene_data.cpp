/*
 * Turns scene JSON into objects of a World in separate steps. Parsing checks the structure of the
 * whole document and keeps it as a ParsedScene; buildScene then creates staged objects from it,
 * leaning on those checks instead of repeating them. References between objects are queued while
 * fields are read and resolved once every object exists. Only adoptScene hands the result to the
 * world, so a scene that fails earlier has had none of its roots adopted.
 */
#include "engine/scene_data.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/component.h"
#include "engine/json_text.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

using nlohmann::json;

namespace {

// A key missing from this list is refused, so a misspelt one is reported instead of silently
// ignored. A new key also needs its check in Validator::object, its use in SceneBuilder::object
// and its word in the message there.
const char* kObjectKeys[] = {"name",    "tag",       "layer",    "active",    "panel",
                             "survive", "transform", "children", "components"};

// Walks the document depth first and stops at the first fault. One instance serves the whole
// scene, so `objects` counts roots and children together.
struct Validator {
    const std::string& file;
    const SceneLimits& limits;
    std::size_t objects = 0;

    Result<void> object(const json& o, const LoadScope& s) {
        if (!o.is_object()) return s.error("an object with at least a \"name\"", o);
        // The object is counted before the test and before its children are visited: with a limit
        // of 3, the fourth object met is the one reported.
        if (++objects > limits.maxObjects)
            return s.errorText("too many objects; a scene holds at most " +
                               std::to_string(limits.maxObjects));
        for (auto it = o.begin(); it != o.end(); ++it) {
            bool known = false;
            for (const char* k : kObjectKeys)
                known = known || it.key() == k;
            if (!known)
                return s.child(it.key()).errorText(
                    "unknown key; expected one of name, tag, layer, active, panel, survive, "
                    "transform, children, components");
        }
        auto name = o.find("name");
        if (name == o.end()) return s.errorText("missing \"name\"");
        // The type is tested first because get_ref throws on anything but a string. A '/' is
        // refused because SceneBuilder::resolve splits paths at it, so such a name could not be
        // reached.
        if (!name->is_string() || name->get_ref<const std::string&>().empty() ||
            name->get_ref<const std::string&>().size() > limits.maxNameLength ||
            name->get_ref<const std::string&>().find('/') != std::string::npos)
            return s.child("name").error("a non-empty name without '/' of at most " +
                                             std::to_string(limits.maxNameLength) + " characters",
                                         *name);
        if (auto t = o.find("tag");
            t != o.end() && (!t->is_string() || t->get_ref<const std::string&>().empty()))
            return s.child("tag").error("a non-empty text", *t);
        // Read as 64 bits so that a large number is not cut down into the range: 4294967296 would
        // be 0 in 32 bits. A value written 3.0 is a float to the JSON library and is refused.
        if (auto l = o.find("layer");
            l != o.end() &&
            (!l->is_number_integer() || l->get<std::int64_t>() < 0 || l->get<std::int64_t>() > 31))
            return s.child("layer").error("a layer number from 0 to 31", *l);
        // SceneBuilder reads these flags with o.value(), which throws when the key is there with
        // another type; this check keeps that from happening.
        for (const char* flag : {"active", "panel", "survive"})
            if (auto f = o.find(flag); f != o.end() && !f->is_boolean())
                return s.child(flag).error("true or false", *f);
        if (auto t = o.find("transform"); t != o.end()) {
            LoadScope ts = s.child("transform");
            if (!t->is_object()) return ts.error("an object with position, rotation, scale", *t);
            for (auto it = t->begin(); it != t->end(); ++it) {
                if (it.key() != "position" && it.key() != "rotation" && it.key() != "scale")
                    return ts.child(it.key()).errorText(
                        "unknown key; expected position, rotation or scale");
                float n[3];
                // The numbers themselves are thrown away. The call is made for its check, which
                // lets the builder index [0] to [2] without looking again.
                if (auto r = readNumbers(it.value(), ts.child(it.key()), n, 3, 3, "[x, y, z]"); !r)
                    return r;
            }
        }
        if (auto cs = o.find("components"); cs != o.end()) {
            LoadScope cscope = s.child("components");
            if (!cs->is_array()) return cscope.error("a list of components", *cs);
            if (cs->size() > limits.maxComponentsPerObject)
                return cscope.errorText("too many components; an object holds at most " +
                                        std::to_string(limits.maxComponentsPerObject));
            for (std::size_t i = 0; i < cs->size(); ++i)
                if (auto r = component((*cs)[i], cscope.child(i)); !r) return r;
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            LoadScope chs = s.child("children");
            if (!ch->is_array()) return chs.error("a list of objects", *ch);
            for (std::size_t i = 0; i < ch->size(); ++i)
                if (auto r = object((*ch)[i], chs.child(i)); !r) return r;
        }
        return {};
    }

    Result<void> component(const json& c, const LoadScope& s) {
        if (!c.is_object()) return s.error("a component {\"type\": ..., \"fields\": {...}}", c);
        for (auto it = c.begin(); it != c.end(); ++it)
            if (it.key() != "type" && it.key() != "fields" && it.key() != "enabled")
                return s.child(it.key()).errorText("unknown key; expected type, enabled or fields");
        auto type = c.find("type");
        if (type == c.end() || !type->is_string())
            return s.child("type").error("a component type name", type == c.end() ? json() : *type);
        // SceneBuilder looks the type up again and uses the result without a null test, so an
        // unregistered type must be stopped here.
        const TypeInfo* info = types().find(type->get<std::string>());
        if (info == nullptr)
            return s.child("type").errorText("unknown component type \"" +
                                             type->get<std::string>() + "\"");
        if (auto e = c.find("enabled"); e != c.end() && !e->is_boolean())
            return s.child("enabled").error("true or false", *e);
        if (auto f = c.find("fields"); f != c.end()) {
            LoadScope fs = s.child("fields");
            if (!f->is_object()) return fs.error("an object of field values", *f);
            for (auto it = f->begin(); it != f->end(); ++it) {
                // Only the field's name is checked at this stage. Its value is read by
                // FieldInfo::read, which needs a component to write into and so has to wait for
                // buildScene.
                if (info->field(it.key()) == nullptr) {
                    std::string known;
                    for (const auto& fi : info->fields)
                        known += (known.empty() ? "" : ", ") + fi.name;
                    return fs.child(it.key()).errorText(
                        "component " + info->name + " has no field \"" + it.key() + "\"" +
                        (known.empty() ? std::string(" (it has no fields)")
                                       : "; its fields are " + known));
                }
            }
        }
        return {};
    }
};

}  // namespace

Result<ParsedScene> parseSceneText(std::string_view text, std::string fileLabel,
                                   const SceneLimits& limits) {
    LoadScope top(fileLabel, "", nullptr, nullptr);
    auto parsed =
        parseJsonText(text, fileLabel, {limits.maxFileBytes, limits.maxDepth, "scene files"});
    if (!parsed) return parsed.error();
    // Held by a shared_ptr because the document outlives this call: the ParsedScene keeps it for
    // buildScene.
    auto doc = std::make_shared<json>(std::move(parsed.value()));
    if (!doc->is_object()) return top.error("an object {\"objects\": [...]}", *doc);
    for (auto it = doc->begin(); it != doc->end(); ++it)
        if (it.key() != "objects" && it.key() != "name")
            return top.child(it.key()).errorText("unknown key; expected objects or name");
    auto objects = doc->find("objects");
    if (objects == doc->end() || !objects->is_array())
        return top.child("objects").error("a list of objects",
                                          objects == doc->end() ? json() : *objects);
    Validator v{fileLabel, limits};
    LoadScope os = top.child("objects");
    for (std::size_t i = 0; i < objects->size(); ++i)
        if (auto r = v.object((*objects)[i], os.child(i)); !r) return r.error();
    ParsedScene scene;
    // The label is moved out only now, since the validator holds a reference to it during the walk
    // above.
    scene.file_ = std::move(fileLabel);
    scene.objectCount_ = v.objects;
    // Stored as const void, with ownership shared with `doc`, so ParsedScene holds it without
    // naming the JSON type. buildScene casts it back, so the type stored here and the type in that
    // cast must stay the same.
    scene.doc_ = std::shared_ptr<const void>(doc, doc.get());
    return scene;
}

Result<ParsedScene> parseSceneFile(const std::filesystem::path& path, const SceneLimits& limits) {
    const std::string label = path.string();
    std::error_code ec;
    // Asking for the size first refuses an oversized file without loading it. The same limit goes
    // on to parseJsonText with the text that was actually read.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Error{label + ": cannot read the scene file (" + ec.message() + ")"};
    if (size > limits.maxFileBytes)
        return Error{label + ": /: file is " + std::to_string(size) +
                     " bytes; scene files may hold at most " + std::to_string(limits.maxFileBytes)};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{label + ": cannot open the scene file"};
    std::ostringstream buffer;
    // An empty file makes this insertion set the stream's fail bit, but str() is still an empty
    // text, which goes to the parser like any other.
    buffer << in.rdbuf();
    return parseSceneText(buffer.str(), label, limits);
}

// Builds objects from a document that has passed Validator. It depends on that: operator[] on a
// const json must not be given an absent key, and the lookups of "name" and "type" do not test for
// one. `file` is a reference, so the ParsedScene must outlive the builder.
struct SceneBuilder {
    World& world;
    const std::string& file;
    StagedScene staged;
    std::vector<PendingRef> pending;

    Result<std::shared_ptr<SceneObject>> object(const json& o, const LoadScope& s,
                                                SceneObject* parent) {
        auto obj = world.createStaged(o["name"].get<std::string>());
        // `all` receives each object before its children, at any depth; buildScene adds only the
        // top ones to `roots`.
        staged.all.push_back(obj);
        if (parent != nullptr) obj->setParent(parent, false);
        obj->setTag(o.value("tag", std::string("Untagged")));
        obj->setLayer(o.value("layer", 0));
        obj->setActive(o.value("active", true));
        obj->setPanel(o.value("panel", false));
        obj->setSurvivesLoads(o.value("survive", false));
        if (auto t = o.find("transform"); t != o.end()) {
            // Keys left out fall back one by one: a transform with only "position" gets rotation
            // 0, 0, 0 and scale 1, 1, 1.
            auto vec = [&](const char* key, Vec3 fallback) {
                auto it = t->find(key);
                if (it == t->end()) return fallback;
                return Vec3{(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
            };
            obj->setLocalPosition(vec("position", {0, 0, 0}));
            obj->setLocalRotation(quatFromEuler(vec("rotation", {0, 0, 0})));
            obj->setLocalScale(vec("scale", {1, 1, 1}));
        }
        if (auto cs = o.find("components"); cs != o.end()) {
            LoadScope cscope = s.child("components");
            for (std::size_t i = 0; i < cs->size(); ++i) {
                const json& c = (*cs)[i];
                LoadScope one = cscope.child(i);
                const TypeInfo* info = types().find(c["type"].get<std::string>());
                std::shared_ptr<Component> comp = info->create();
                Component* raw = obj->addComponent(comp);
                // Set before the fields are read, so a field's reader finds the component already
                // on its object and with its enabled state in place.
                raw->setEnabled(c.value("enabled", true));
                if (auto f = c.find("fields"); f != c.end()) {
                    // This scope, unlike the one buildScene starts from, carries the owning object
                    // and the pending list. A field naming another object can then be queued with
                    // its owner, as the target may stand later in the file.
                    LoadScope fs(file, one.child("fields").jsonPath(), obj.get(), &pending);
                    // nlohmann::json keeps an object's keys sorted, so fields are read in that
                    // order and not as the file lists them. No field's reader may count on another
                    // having run.
                    for (auto it = f->begin(); it != f->end(); ++it) {
                        const FieldInfo* field = info->field(it.key());
                        if (auto r = field->read(*raw, it.value(), fs.child(it.key())); !r)
                            return r.error();
                    }
                }
            }
        }
        if (auto ch = o.find("children"); ch != o.end()) {
            LoadScope chs = s.child("children");
            for (std::size_t i = 0; i < ch->size(); ++i)
                if (auto r = object((*ch)[i], chs.child(i), obj.get()); !r) return r.error();
        }
        return obj;
    }

    // Finds what a reference names: "." is the owner, a path without a leading '/' starts at the
    // owner, and one with it starts at a root of this scene. "/Barn/Door/Handle" splits into the
    // root "Barn" and "Door/Handle" below it. The path must not be empty, because its first
    // character is read without a test.
    SceneObject* resolve(const std::string& path, SceneObject* owner) const {
        if (path == ".") return owner;
        if (path.front() != '/') return owner != nullptr ? owner->findChild(path) : nullptr;
        std::string_view rest(path);
        rest.remove_prefix(1);
        std::size_t slash = rest.find('/');
        std::string_view rootName = rest.substr(0, slash);
        std::string_view below =
            slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Roots may share a name. One that lacks the rest of the path does not end the search; the
        // next root of that name is tried.
        for (const auto& root : staged.roots)
            if (root->name() == rootName)
                if (SceneObject* found = root->findChild(below)) return found;
        return nullptr;
    }
};

// Creates the objects root by root, then settles the references. On an error the builder goes out
// of scope with what it had staged, and the caller gets only the Error.
Result<StagedScene> buildScene(World& world, const ParsedScene& scene) {
    const json& doc = *static_cast<const json*>(scene.document());
    SceneBuilder builder{world, scene.file()};
    LoadScope os(scene.file(), "/objects", nullptr, nullptr);
    const json& objects = doc["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto r = builder.object(objects[i], os.child(i), nullptr);
        if (!r) return r.error();
        builder.staged.roots.push_back(r.value());
    }
    // This has to wait for the loop above: a reference may point to an object created after the
    // one that holds it.
    for (PendingRef& ref : builder.pending) {
        SceneObject* target = builder.resolve(ref.objectPath, ref.owner);
        if (target == nullptr)
            return Error{ref.file + ": " + ref.jsonPath + ": expected the path of an object in " +
                         "this scene, but nothing is at \"" + ref.objectPath + "\""};
        // A fixup can turn down the object it is given, and its Error then fails the whole build.
        if (auto r = ref.fixup(target); !r) return r.error();
    }
    // A member is not moved implicitly on return; without std::move both vectors of shared
    // pointers would be copied.
    return std::move(builder.staged);
}

// Passes on only the roots, as children hang below them. Both lists are emptied afterwards, so
// `staged` keeps no object alive and a second call with it adopts nothing.
void adoptScene(World& world, StagedScene& staged) {
    for (auto& root : staged.roots)
        world.adoptStaged(root);
    staged.roots.clear();
    staged.all.clear();
}

// Builds the scene as well as parsing it, because field values and references are checked only
// while building. The result is dropped without being adopted, and the count returned includes
// children.
Result<std::size_t> validateSceneFile(const std::filesystem::path& path,
                                      const SceneLimits& limits) {
    auto parsed = parseSceneFile(path, limits);
    if (!parsed) return parsed.error();
    // Declared before `built` so that it is destroyed after it: the staged objects go while the
    // world that created them still exists.
    World scratch;
    auto built = buildScene(scratch, parsed.value());
    if (!built) return built.error();
    return parsed->objectCount();
}

}  // namespace tp
