// Scene data: scenes are JSON files of objects with components and field values.
//
//   {"objects": [
//     {"name": "Canvas", "tag": "Untagged", "layer": 5, "active": true, "panel": false,
//      "survive": false,
//      "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//      "components": [{"type": "Button", "enabled": true, "fields": {"interactable": true}}],
//      "children": [ ... ]}
//   ]}
//
// Only "name" is required. Rotation is Euler degrees. Field values use the forms listed in
// engine/type_builder.h; references name objects by path. Unknown keys are errors, so a typo
// never goes unnoticed.
//
// Loading is all or nothing: a bad file yields one Error naming the file, the JSON path of the
// bad value and what was expected, and leaves the world untouched. Limits protect the game
// from hostile or broken files (see SceneLimits).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace tp {

class World;
class SceneObject;

struct SceneLimits {
    std::size_t maxFileBytes = 16u << 20;  // 16 MiB
    int maxDepth = 64;                     // nesting of JSON arrays and objects
    std::size_t maxObjects = 100000;
    std::size_t maxComponentsPerObject = 64;
    std::size_t maxNameLength = 256;
};

// A parsed, structurally valid scene file, not yet turned into objects. Cheap to copy; safe to
// make on a worker thread.
class ParsedScene {
  public:
    const std::string& file() const { return file_; }
    std::size_t objectCount() const { return objectCount_; }
    // The parsed JSON document (a const nlohmann::json), for the scene builder.
    const void* document() const { return doc_.get(); }

  private:
    friend Result<ParsedScene> parseSceneText(std::string_view, std::string, const SceneLimits&);
    std::string file_;
    std::shared_ptr<const void> doc_;  // the nlohmann document, type-erased
    std::size_t objectCount_ = 0;
};

Result<ParsedScene> parseSceneFile(const std::filesystem::path& path,
                                   const SceneLimits& limits = {});
Result<ParsedScene> parseSceneText(std::string_view text, std::string fileLabel,
                                   const SceneLimits& limits = {});

// The objects of a scene built but not yet in the world: nothing has been awoken.
struct StagedScene {
    std::vector<std::shared_ptr<SceneObject>> roots;
    std::vector<std::shared_ptr<SceneObject>> all;  // keeps the subtree alive until adopted
};

// Creates objects and components, sets every field and resolves every reference. On an error
// nothing is left behind.
Result<StagedScene> buildScene(World& world, const ParsedScene& scene);

// Registers the staged roots with the world and activates them (awake, onEnable), in order.
void adoptScene(World& world, StagedScene& staged);

// parse + build, then discard: what the content checker runs for each scene.
Result<std::size_t> validateSceneFile(const std::filesystem::path& path,
                                      const SceneLimits& limits = {});

}  // namespace tp
