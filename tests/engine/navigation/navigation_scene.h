// What the navigation glue tests share: a world with the real Recast/Detour navigation world
// current and the navigation hook attached, the meadow fixture (a hilly terrain, a wall, a rock,
// a disabled gate, a pond ring around an island, a wolf and a disabled companion) loaded through
// the scene loader, and a log recorder.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/detour_navigation/detour_navigation.h"
#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace tp::navigation_test {

inline void registerTypes() {
    registerPhysicsTypes();
    registerNavigationTypes();
}

// Loads a scene file from the fixtures folder or scene text; "" on success, else the error.
inline std::string loadScene(World& world, const Result<ParsedScene>& parsed) {
    if (!parsed) return parsed.error().message;
    auto staged = buildScene(world, parsed.value());
    if (!staged) return staged.error().message;
    adoptScene(world, staged.value());
    return "";
}
inline std::string loadFixture(World& world, const std::string& name) {
    registerTypes();
    return loadScene(world, parseSceneFile(std::string(TP_TEST_FIXTURES) + "/" + name));
}
inline std::string loadText(World& world, std::string_view json) {
    registerTypes();
    return loadScene(world, parseSceneText(json, "navigation_test.json"));
}

// Every log line at or above a level while alive.
class LogRecorder {
  public:
    explicit LogRecorder(LogLevel atLeast = LogLevel::Info)
        : sink_(addLogSink([this, atLeast](LogLevel level, std::string_view text) {
              if (level >= atLeast) lines.emplace_back(text);
          })) {}
    ~LogRecorder() { removeLogSink(sink_); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    int countContaining(std::string_view part) const {
        int n = 0;
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> lines;

  private:
    int sink_;
};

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
