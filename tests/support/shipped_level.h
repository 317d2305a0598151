// One level of the shipped gameplay scene (content/scenes/gameplay.json) as the game wakes it:
// real physics, navigation and a store in memory, stepped on a fixed 60 Hz clock. The level's
// story panel is up until startTask() confirms it and sits out the countdown.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/component_types.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/animation/clip_library.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/ui/button.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/timer.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/scene_loading.h"

namespace tp::test {

class ShippedLevel {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    // prefs, when given, writes settings before the scene loads.
    explicit ShippedLevel(int level, int wolf = 0, const std::function<void()>& prefs = {}) {
        registerAllComponentTypes();
        setAnimationContentDir(TP_CONTENT_DIR);
        GamePrefs::useStore(store.get());
        GamePrefs::setPlayer(wolf);
        if (prefs) prefs();
        LevelSelection::SelectedLevel = level;
        Timer::timerIsRunning = false;
        Timer::timeRemaining = 0;
        attachAudio(world);
        attachPhysics(world);
        attachNavigation(world);
        EXPECT_EQ(loadSceneFile(world,
                                std::filesystem::path(TP_CONTENT_DIR) / "scenes" / "gameplay.json"),
                  "");
        seconds(0.5);
        levelObject = world.findByPath("/Levels/Level" + std::to_string(level));
    }
    ~ShippedLevel() {
        LevelSelection::SelectedLevel = 0;
        GamePrefs::useStore(nullptr);
        AudioListener::setPaused(false);
    }

    void seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i)
            world.step(kFrame);
    }
    // The story's OK button, then the countdown until the controls are back.
    void startTask() {
        SceneObject* ok = world.findByPath("/Canvas/StoryPanel/OkButton");
        ASSERT_NE(ok, nullptr);
        ASSERT_TRUE(ok->getComponent<Button>()->click());
        seconds(5.5);
    }
    // Every active object of the level that carries a T: the animals of the tasks still to
    // come are asleep.
    template <class T>
    std::vector<SceneObject*> all() {
        std::vector<SceneObject*> out;
        if (levelObject != nullptr) collect<T>(levelObject, out);
        return out;
    }

    BulletPhysics physics;
    PhysicsWorldScope physicsScope{physics};
    DetourNavigation navigation;
    NavigationScope navigationScope{navigation};
    NullAudio audio;
    AudioDeviceScope audioScope{audio};
    std::unique_ptr<SqliteStore> store = SqliteStore::openInMemory();
    World world;
    SceneObject* levelObject = nullptr;

  private:
    template <class T>
    static void collect(SceneObject* root, std::vector<SceneObject*>& out) {
        if (!root->activeInHierarchy()) return;
        if (root->getComponent<T>() != nullptr) out.push_back(root);
        for (SceneObject* child : root->children())
            collect<T>(child, out);
    }
};

}  // namespace tp::test
