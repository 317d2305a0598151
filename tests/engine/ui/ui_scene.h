// Loads UI scenes into a world the way the game loads its scene files: from JSON text, or from a
// scene file in a test folder's fixtures with a probe that records which buttons were clicked.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/register_physics.h"
#include "engine/reflection.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp::ui_test {

// Returns "" when the scene is in the world, else the loader's error.
inline std::string loadScene(World& world, std::string_view json) {
    registerUiTypes();
    return test::loadSceneText(world, json, "ui_test.json");
}

// What the fixtures' buttons call when clicked ("Hit" with a number): the numbers, in order.
class HitProbe : public Component {
  public:
    static void describe(TypeBuilder<HitProbe>& t) { t.method("Hit", &HitProbe::hit); }
    void hit(int n) { (sink != nullptr ? sink->hits : hits).push_back(n); }
    std::vector<int> hits;
    // A probe of a second scene file writes into the first one's, so one list shows the order
    // of every click.
    HitProbe* sink = nullptr;
};

// A test on a scene file: load() reads it into `world` with the UI types, the physics types
// (which hold the on-screen controls) and HitProbe registered.
class UiSceneFileTest : public ::testing::Test {
  protected:
    void load(const std::filesystem::path& sceneFile) {
        registerUiTypes();
        registerPhysicsTypes();
        types().add<HitProbe>("HitProbe");
        ASSERT_EQ(test::loadSceneFile(world, sceneFile), "") << sceneFile;
    }
    SceneObject& at(const char* path) {
        SceneObject* o = world.findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The numbers the buttons gave the HitProbe of the object at probePath.
    std::vector<int>& hitsAt(const char* probePath) {
        return at(probePath).getComponent<HitProbe>()->hits;
    }

    World world;
};

}  // namespace tp::ui_test
