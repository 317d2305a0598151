// What the navigation glue tests share: a world with the real Recast/Detour navigation world
// current and the navigation hook attached, the meadow fixture (a hilly terrain, a wall, a rock,
// a disabled gate, a pond ring around an island, a wolf and a disabled companion) loaded through
// the scene loader.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "backends/detour_navigation/detour_navigation.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "tests/support/scene_loading.h"

namespace tp::navigation_test {

inline void registerTypes() {
    registerPhysicsTypes();
    registerNavigationTypes();
}

// Loads a scene file from the fixtures folder or scene text; "" on success, else the error.
inline std::string loadFixture(World& world, const std::string& name) {
    registerTypes();
    return test::loadSceneFile(world, std::string(TP_TEST_FIXTURES) + "/" + name);
}
inline std::string loadText(World& world, std::string_view json) {
    registerTypes();
    return test::loadSceneText(world, json, "navigation_test.json");
}

inline float horizontalDistance(const Vec3& a, const Vec3& b) {
    return glm::distance(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z));
}

// Members are destroyed in reverse: the world lets go of its agents while the navigation world
// is still alive and current.
class MeadowTest : public ::testing::Test {
  protected:
    MeadowTest() { attachNavigation(world); }

    // Loads the meadow and runs one frame, in which its surface builds the mesh.
    void loadMeadow() {
        ASSERT_EQ(loadFixture(world, "meadow.json"), "");
        step();
        ASSERT_TRUE(navigation.hasMesh());
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.step(1.0 / 60.0);
    }
    // Runs frames until the agent stands within reach of its destination, at most seconds.
    void walk(NavMeshAgent& agent, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            step();
            if (agent.remainingDistance() <= agent.stoppingDistance() + 0.05f &&
                glm::length(agent.velocity()) < 0.05f)
                return;
        }
    }
    SceneObject* find(std::string_view path) const { return world.findByPath(path); }
    NavMeshAgent& agent(std::string_view path) const {
        SceneObject* object = find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->getComponent<NavMeshAgent>();
    }
    NavMeshAgent& wolf() const { return agent("/Levels/Meadow/Wolf"); }
    NavMeshAgent& companion() const { return agent("/Levels/Meadow/Companion"); }
    NavMeshSurface& surface() const {
        return *find("/Levels/Meadow")->getComponent<NavMeshSurface>();
    }

    DetourNavigation navigation;
    NavigationScope scope{navigation};
    World world;
};

}  // namespace tp::navigation_test
