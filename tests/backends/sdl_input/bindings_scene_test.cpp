// Every button a key or a gamepad button presses is one the shipped gameplay scene's controls
// carry: a binding to a button no control has would be a key that silently does nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "backends/sdl_input/input_bindings.h"

namespace tp {
namespace {

// The names the scene's on-screen buttons press and its super attacks poll.
void collectControls(const nlohmann::json& object, std::set<std::string>& names) {
    for (const auto& component : object.value("components", nlohmann::json::array())) {
        const std::string type = component.value("type", "");
        const auto fields = component.value("fields", nlohmann::json::object());
        if (type == "OnScreenButton") names.insert(fields.value("buttonName", ""));
    }
    for (const auto& child : object.value("children", nlohmann::json::array()))
        collectControls(child, names);
}

TEST(InputBindings, PressOnlyButtonsTheShippedLevelsHave) {
    std::ifstream in(std::string(TP_CONTENT_DIR) + "/scenes/gameplay.json");
    ASSERT_TRUE(in) << "cannot read the gameplay scene";
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::set<std::string> controls;
    for (const auto& root : scene.at("objects"))
        collectControls(root, controls);
    ASSERT_TRUE(controls.contains("Attack"));

    for (const auto table : {keyBindings(), gamepadBindings()}) {
        for (const InputBinding& b : table) {
            if (b.button == nullptr) continue;
            EXPECT_TRUE(controls.contains(b.button))
                << "a binding presses \"" << b.button << "\", which no control of the scene has";
        }
    }
}

}  // namespace
}  // namespace tp
