/*
 * Compares the registered component types with those found in the scene files and with the written
 * explanations, in both directions. typesPlaced gathers the placed types by walking the raw JSON,
 * readSection loads the reasons, and checkTypeUse first goes through the registered types for ones
 * without a place, then through the reasons for entries that do not fit. Problems from reading the
 * explanations come first in the report, since the steps append to the same list.
 */
#include "apps/timberpaw-check/type_use.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

namespace tp {

namespace {

// Adds the component types of an object and of everything below it.
void collectTypes(const nlohmann::json& object, std::set<std::string>& used) {
    if (!object.is_object()) return;
    if (auto components = object.find("components");
        components != object.end() && components->is_array())
        for (const auto& c : *components)
            if (c.is_object())
                if (auto type = c.find("type"); type != c.end() && type->is_string())
                    used.insert(type->get<std::string>());
    if (auto children = object.find("children"); children != object.end() && children->is_array())
        for (const auto& child : *children)
            collectTypes(child, used);
}

// Joins the types of the scenes into one set, so a type counts as placed when a single scene holds
// it, at whatever depth.
std::set<std::string> typesPlaced(const std::vector<std::filesystem::path>& scenes) {
    std::set<std::string> used;
    for (const auto& scene : scenes) {
        std::ifstream in(scene);
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        // An unreadable or broken file parses to a discarded value, which is no object, so it adds
        // no types.
        if (!doc.is_object()) continue;
        if (auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
            for (const auto& object : *objects)
                collectTypes(object, used);
    }
    return used;
}

// Reads one section of the explanations: type name to text.
std::map<std::string, std::string> readSection(const nlohmann::json& doc, const char* key,
                                               const std::string& file,
                                               std::vector<std::string>& problems) {
    std::map<std::string, std::string> out;
    auto section = doc.find(key);
    if (section == doc.end()) return out;
    if (!section->is_object()) {
        problems.push_back(file + ": \"" + key + "\" must be an object of type names to texts.");
        return out;
    }
    for (const auto& [name, text] : section->items()) {
        // An entry without a usable text is reported and left out of the result, so checkTypeUse
        // treats that type as unexplained.
        if (!text.is_string() || text.get<std::string>().empty()) {
            problems.push_back(file + ": \"" + key + "\"." + name +
                               " must be a text saying why no scene places it.");
            continue;
        }
        out[name] = text.get<std::string>();
    }
    return out;
}

}  // namespace

TypeUseReport checkTypeUse(const std::vector<std::string>& registered,
                           const std::vector<std::filesystem::path>& scenes,
                           const std::filesystem::path& explanations) {
    TypeUseReport report;
    const std::set<std::string> used = typesPlaced(scenes);
    const std::string file = explanations.filename().string();
    std::error_code ec;
    // The file's presence decides whether a missing reason is a problem; with ec, a failed lookup
    // counts as absent instead of throwing.
    const bool strict = std::filesystem::exists(explanations, ec);
    std::map<std::string, std::string> reasons;
    if (strict) {
        std::ifstream in(explanations);
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        // reasons stays empty here, so the types without a place are reported one by one as well.
        if (!doc.is_object()) {
            report.problems.push_back(file + " is not a JSON object.");
        } else {
            reasons = readSection(doc, "types", file, report.problems);
        }
    }
    // The set drops duplicate names and sorts the rest, which gives report.unplaced its name
    // order.
    const std::set<std::string> known(registered.begin(), registered.end());
    for (const std::string& name : known) {
        if (used.count(name) != 0) continue;
        UnplacedType t{name, {}};
        if (auto r = reasons.find(name); r != reasons.end()) {
            t.reason = r->second;
        } else if (strict) {
            report.problems.push_back("component type " + name +
                                      " is registered but no scene places it: place it, or say "
                                      "why it has no place in " +
                                      file + ".");
        }
        report.unplaced.push_back(std::move(t));
    }
    // The reverse direction. Registration is tested first, so an entry for an unregistered type
    // gets that one message even when a scene places it.
    for (const auto& [name, text] : reasons) {
        if (known.count(name) == 0)
            report.problems.push_back(file + " explains " + name +
                                      ", which is not a registered component type.");
        else if (used.count(name) != 0)
            report.problems.push_back(file + " explains " + name +
                                      ", but a scene places it: remove the entry.");
    }
    return report;
}

}  // namespace tp
