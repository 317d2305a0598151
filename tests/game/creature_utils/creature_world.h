// A world for the creature component tests: real Bullet physics and Recast/Detour navigation
// current, the physics and navigation hooks attached, a 1920 x 1080 screen, the joystick over
// the world's input, a trace recorder and a fixed 1/60 s step. Scenes come from the fixtures
// folder through the real scene loader, with every engine and game type registered.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "engine/animation/clip_library.h"
#include "engine/animation/register_animation.h"
#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/screen.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/register_game_types.h"
#include "tests/support/log_capture.h"
#include "tests/support/scene_loading.h"

namespace tp::creature_test {

// Stands in for an animal's health object: its trigger volume records the scaled times at which
// a strike volume (a collider tagged "SuperAttack") reached it.
class StrikeProbe : public Component {
  public:
    std::vector<double> struckAt;
    static void describe(TypeBuilder<StrikeProbe>&) {}

  protected:
    void onTriggerEnter(const Contact& contact) override {
        if (contact.otherTag == "SuperAttack") struckAt.push_back(world().time().scaledTime);
    }
};

// Members are destroyed in reverse: the joystick lets go of the world first, and the world
// lets go of its colliders and agents while Bullet and Detour are still alive and current.
class CreatureWorld {
  public:
    explicit CreatureWorld(int level = 1) {
        registerPhysicsTypes();
        registerUiTypes();
        registerAnimationTypes();
        registerNavigationTypes();
        registerGameTypes();
        types().add<StrikeProbe>("StrikeProbe");
        setAnimationContentDir(TP_TEST_FIXTURES);
        LevelSelection::SelectedLevel = level;
        attachPhysics(world);
        attachNavigation(world);
    }

    // Loads a fixture scene; "" on success, else the loader's error.
    std::string load(const std::string& name) {
        return test::loadSceneFile(world, std::string(TP_TEST_FIXTURES) + "/" + name);
    }

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.step(1.0 / 60.0);
    }
    // Frames of 1/60 s until about `seconds` of simulated time have passed.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    SceneObject* at(std::string_view path) const { return world.findByPath(path); }
    template <class T>
    T* component(std::string_view path) const {
        SceneObject* o = at(path);
        return o != nullptr ? o->getComponent<T>() : nullptr;
    }

    BulletPhysics physics;
    PhysicsWorldScope physicsScope{physics};
    DetourNavigation navigation;
    NavigationScope navigationScope{navigation};
    FixedScreen screen{1920, 1080};
    ScreenScope screenScope{screen};
    TraceRecorder trace;
    test::LogCapture log;
    World world;
    InputJoystick joystick{world};
    JoystickScope joystickScope{joystick};
};

}  // namespace tp::creature_test
