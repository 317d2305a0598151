// The input tests' world: input_scene.json loaded the way the game loads its scenes, with a
// probe that records which buttons were clicked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/register_physics.h"
#include "engine/scene_data.h"
#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"

namespace tp::input_test {

class InputProbe : public Component {
  public:
    static void describe(TypeBuilder<InputProbe>& t) { t.method("Hit", &InputProbe::hit); }
    void hit(int n) { hits.push_back(n); }
    std::vector<int> hits;
};

class InputScene : public ::testing::Test {
  protected:
    void SetUp() override {
        registerUiTypes();
        registerPhysicsTypes();
        types().add<InputProbe>("InputProbe");
        auto parsed = parseSceneFile(std::string(TP_TEST_FIXTURES) + "/input_scene.json");
        ASSERT_TRUE(parsed) << parsed.error().message;
        auto staged = buildScene(world, parsed.value());
        ASSERT_TRUE(staged) << staged.error().message;
        adoptScene(world, staged.value());
    }

    SceneObject& at(const char* path) {
        SceneObject* o = world.findByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // The level in play: its on-screen controls shown over the menu.
    void showControls(bool shown) { at("/Controls").getComponent<Canvas>()->setEnabled(shown); }
    std::vector<int>& hits() { return at("/Probe").getComponent<InputProbe>()->hits; }

    World world;
};

}  // namespace tp::input_test
