/*
 * Walks the parsed JSON of a scene file, without building any object from it, and turns a loading
 * panel that points outside the build list into a sentence. checkSceneLinks reads the file and
 * starts the walk at the entries of "objects"; LinkWalk then goes down depth first, extending a
 * JSON path and an object path side by side. The sentences come back in document order, an
 * object's own components before its children.
 */
#include "apps/timberpaw-check/scene_links.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace tp {
namespace {

// label is a reference, so the caller's string has to outlive the walk.
struct LinkWalk {
    const std::string& label;
    int sceneCount;
    std::vector<std::string> problems;

    void object(const nlohmann::json& o, const std::string& jsonPath,
                const std::string& objectPath) {
        if (!o.is_object()) return;
        // A nameless object shows as "?" in the path, and its children are still searched.
        const std::string name = o.contains("name") && o["name"].is_string()
                                     ? o["name"].get<std::string>()
                                     : std::string("?");
        const std::string path = objectPath + "/" + name;
        if (auto it = o.find("components"); it != o.end() && it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i)
                component((*it)[i], jsonPath + "/components/" + std::to_string(i), path);
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i)
                object((*it)[i], jsonPath + "/children/" + std::to_string(i), path);
    }

    void component(const nlohmann::json& c, const std::string& jsonPath,
                   const std::string& objectPath) {
        if (!c.is_object() || c.value("type", std::string()) != "LoadScreen") return;
        // The field's default is build index 0, the main menu.
        long long index = 0;
        if (auto f = c.find("fields"); f != c.end() && f->is_object()) {
            auto s = f->find("sceneToLoad");
            if (s != f->end() && s->is_number_integer()) index = s->get<long long>();
        }
        // With sceneCount 3, indices 0 to 2 pass while -1 and 3 are reported.
        if (index >= 0 && index < sceneCount) return;
        problems.push_back(label + ": " + jsonPath + "/fields/sceneToLoad: the loading panel " +
                           objectPath + " loads build index " + std::to_string(index) +
                           ", but the build list has no such scene (expected 0 to " +
                           std::to_string(sceneCount - 1) + ")");
    }
};

}  // namespace

std::vector<std::string> checkSceneLinks(const std::filesystem::path& sceneFile,
                                         const std::string& label, int sceneCount) {
    std::ifstream in(sceneFile);
    if (!in) return {};
    // Parses without exceptions: broken text gives a discarded value, which the next line turns
    // into an empty result.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return {};
    LinkWalk walk{label, sceneCount, {}};
    if (auto it = doc.find("objects"); it != doc.end() && it->is_array())
        for (std::size_t i = 0; i < it->size(); ++i)
            walk.object((*it)[i], "/objects/" + std::to_string(i), "");
    return walk.problems;
}

}  // namespace tp
