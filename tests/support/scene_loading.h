// Scenes put into a world the way the game loads its scene files: parsed, every object built,
// then adopted (awake, onEnable). Each form returns "" when the scene is in the world, else the
// loader's error, so a test writes ASSERT_EQ(loadScene(...), ""). The caller registers the
// types its scenes use.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "engine/result.h"
#include "engine/scene_data.h"

namespace tp::test {

inline std::string loadScene(World& world, const Result<ParsedScene>& parsed) {
    if (!parsed) return parsed.error().message;
    auto staged = buildScene(world, parsed.value());
    if (!staged) return staged.error().message;
    adoptScene(world, staged.value());
    return "";
}

// Scene text; label names it in errors as a file name would.
inline std::string loadSceneText(World& world, std::string_view json, std::string label) {
    return loadScene(world, parseSceneText(json, std::move(label)));
}

inline std::string loadSceneFile(World& world, const std::filesystem::path& file) {
    return loadScene(world, parseSceneFile(file));
}

}  // namespace tp::test
