// Shared pieces of the animation tests: a scene loader and a component that receives animation
// events.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/clip_library.h"
#include "engine/animation/register_animation.h"
#include "engine/math.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp::animation_test {

// Receives the events of the test rig's clips ("Step" with an int, "Landed" without) and
// records them; the hooks let a case act from inside an event.
class Listener : public Component {
  public:
    static void describe(TypeBuilder<Listener>& t) {
        t.method("Step", &Listener::step).method("Landed", &Listener::landed);
    }
    void step(int arg) {
        calls.push_back("Step " + std::to_string(arg));
        if (onStep) onStep();
    }
    void landed() {
        calls.push_back("Landed");
        if (onLanded) onLanded();
    }
    std::vector<std::string> calls;
    std::function<void()> onStep;
    std::function<void()> onLanded;
};

// Loads scene text into the world with the clip paths relative to this folder's fixtures.
// Returns "" when the scene is in the world, else the loader's error.
inline std::string loadScene(World& world, std::string_view json) {
    registerAnimationTypes();
    types().add<Listener>("TestListener");
    setAnimationContentDir(TP_TEST_FIXTURES);
    return test::loadSceneText(world, json, "anim.json");
}

// An animated object with the rig's parts: Body at (0, 1, 0) with Head under it at
// (0, 0.5, 0.5). component is the animation component's JSON.
inline std::string rigScene(std::string_view name, std::string_view component) {
    return std::string(R"({"objects": [{"name": ")") + std::string(name) + R"(", "components": [)" +
           std::string(component) + R"(, {"type": "TestListener"}],
        "children": [{"name": "Body", "transform": {"position": [0, 1, 0]},
                      "children": [{"name": "Head", "transform": {"position": [0, 0.5, 0.5]}}]}]}]})";
}

inline void expectNear(const Vec3& actual, const Vec3& expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// The angle in degrees between two rotations.
inline float angleBetween(const Quat& a, const Quat& b) {
    const float d = std::abs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.0f * std::acos(std::min(d, 1.0f)));
}

}  // namespace tp::animation_test
