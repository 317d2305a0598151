// A world for the combat tests: real Bullet physics and Detour navigation made current, null
// audio, the trace recorded, a fixed 1/60 s step, the game's random numbers seeded, and one
// fixture scene loaded through the scene loader. Clip sets are read from the fixtures folder.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "engine/animation/clip_library.h"
#include "engine/animation/register_animation.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/random.h"
#include "engine/trace.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/register_game_types.h"
#include "tests/support/scene_loading.h"

namespace tp::combat_test {

inline void registerTypes() {
    AudioSource::registerType();
    registerUiTypes();
    registerPhysicsTypes();
    registerAnimationTypes();
    registerNavigationTypes();
    registerGameTypes();
}

class CombatWorld {
  public:
    // Loads fixtures/<fixture> for level `level` (LevelSelection::SelectedLevel) without
    // running a frame, so a test may still change fields before the first start.
    explicit CombatWorld(const std::string& fixture, int level = 1, std::uint64_t seed = 7) {
        registerTypes();
        setAnimationContentDir(TP_TEST_FIXTURES);
        LevelSelection::SelectedLevel = level;
        rng().reseed(seed);
        attachAudio(world);
        attachPhysics(world);
        attachNavigation(world);
        const std::string error =
            test::loadSceneFile(world, std::filesystem::path(TP_TEST_FIXTURES) / fixture);
        if (!error.empty()) ADD_FAILURE() << error;
    }
    ~CombatWorld() { LevelSelection::SelectedLevel = 0; }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            world.step(kStep);
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kStep))); }

    SceneObject* at(std::string_view path) const {
        SceneObject* object = world.findByPath(path);
        EXPECT_NE(object, nullptr) << "no object " << path;
        return object;
    }
    template <class T>
    T* component(std::string_view path) const {
        SceneObject* object = at(path);
        T* found = object != nullptr ? object->getComponent<T>() : nullptr;
        EXPECT_NE(found, nullptr) << "no such component on " << path;
        return found;
    }
    // Puts a trigger volume in contact for one frame and takes it away again for one frame, as
    // a strike that lands and is withdrawn.
    void touch(std::string_view path) {
        SceneObject* volume = at(path);
        if (volume == nullptr) return;
        volume->setActive(true);
        frames(1);
        volume->setActive(false);
        frames(1);
    }
    std::size_t count(std::string_view ev) const { return trace.named(ev).size(); }
    // Trace events of one kind whose text field `key` is `value`.
    std::vector<TraceEvent> named(std::string_view ev, std::string_view key,
                                  std::string_view value) const {
        std::vector<TraceEvent> out;
        for (const TraceEvent& e : trace.named(ev))
            if (e.text(key) == value) out.push_back(e);
        return out;
    }

    static constexpr double kStep = 1.0 / 60.0;

    NullAudio audio;
    AudioDeviceScope audioScope{audio};
    BulletPhysics physics;
    PhysicsWorldScope physicsScope{physics};
    DetourNavigation navigation;
    NavigationScope navigationScope{navigation};
    TraceRecorder trace;
    // Last, so it goes first: its components let go of colliders and agents while the
    // physics and navigation worlds are still current.
    World world;
};

inline bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Quat& q) {
    return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

}  // namespace tp::combat_test
