// Loads a UI scene from JSON text into a world, the way the game loads its scene files.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene_data.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"

namespace tp::ui_test {

// Returns "" when the scene is in the world, else the loader's error.
inline std::string loadScene(World& world, std::string_view json) {
    registerUiTypes();
    auto parsed = parseSceneText(json, "ui_test.json");
    if (!parsed) return parsed.error().message;
    auto staged = buildScene(world, parsed.value());
    if (!staged) return staged.error().message;
    adoptScene(world, staged.value());
    return "";
}

}  // namespace tp::ui_test
