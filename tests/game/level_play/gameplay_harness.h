// A gameplay world for tests: the real store and analytics queue in a temp dir, null audio,
// a fixed 1/60 s step, and a scene loaded from a fixture file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "backends/local_analytics/local_analytics.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "engine/audio_listener.h"
#include "engine/audio_source.h"
#include "engine/physics/register_physics.h"
#include "engine/trace.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"
#include "game/analytics/analytics.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_manager.h"
#include "game/level_play/timer.h"
#include "game/register_game_types.h"
#include "game/saved_state/game_prefs.h"
#include "tests/support/scene_loading.h"
#include "tests/support/temp_dir.h"

namespace tp {

// Sets up one gameplay world along with the global hooks the game code reads: prefs store,
// analytics service, audio device, selected level and the clock. The order of the members matters,
// since the store and analytics open in dir and audioScope takes audio.
struct GameplayHarness {
    test::TempDir tempDir;
    std::filesystem::path dir = tempDir.path();
    std::unique_ptr<SqliteStore> store = SqliteStore::open(dir);
    LocalAnalytics analytics{dir};
    NullAudio audio;
    AudioDeviceScope audioScope{audio};
    TraceRecorder trace;
    std::unique_ptr<World> world;

    // Types are registered and prefs written before load(), so the scene already finds them when
    // it is built. SelectedLevel, the Timer fields and the listener's pause are global and would
    // carry over from an earlier test. For sound and vibration 2 is on and 1 is off.
    explicit GameplayHarness(int level, int sound = 2, int music = 2, int vibration = 2) {
        AudioSource::registerType();
        registerUiTypes();
        registerPhysicsTypes();
        registerGameTypes();
        GamePrefs::useStore(store.get());
        GamePrefs::SetSound(sound);
        GamePrefs::SetMusic(music);
        GamePrefs::SetVibration(vibration);
        Analytics::useService(&analytics);
        analytics.start();
        LevelSelection::SelectedLevel = level;
        Timer::timeRemaining = 0;
        Timer::timerIsRunning = false;
        AudioListener::setPaused(false);
        load();
    }
    ~GameplayHarness() {
        // The world goes down while the store and analytics are still hooked up, so objects being
        // torn down do not meet a null service.
        world.reset();
        Analytics::useService(nullptr);
        GamePrefs::useStore(nullptr);
    }

    // A fresh world with the fixture scene, as a scene reload would give.
    void load() {
        // Assigning straight away would build the new world while the old one still lived. Prefs,
        // SelectedLevel, the Timer fields and the trace are left as they are.
        world.reset();
        world = std::make_unique<World>();
        attachAudio(*world);
        // A failed ASSERT returns from load() alone, so the caller carries on with an empty or
        // partly loaded world.
        ASSERT_EQ(test::loadSceneFile(
                      *world, std::filesystem::path(TP_TEST_FIXTURES) / "mini_gameplay.json"),
                  "");
    }

    // Rounds to the nearest whole frame: 0.02 s is 1.2 frames and steps 1, 2.98 s is 178.8 and
    // steps 179. Frames are stepped even at time scale 0.
    void seconds(double s) {
        const int frames = static_cast<int>(s * 60 + 0.5);
        for (int i = 0; i < frames; ++i)
            world->step(1.0 / 60.0);
    }
    SceneObject* at(const char* path) const { return world->findByPath(path); }
    // A path without an object counts as inactive, so false does not tell a hidden object from an
    // absent one.
    bool active(const char* path) const {
        SceneObject* o = at(path);
        return o != nullptr && o->activeInHierarchy();
    }
    template <class T>
    T* component(const char* path) const {
        SceneObject* o = at(path);
        return o != nullptr ? o->getComponent<T>() : nullptr;
    }
    // Times (t) of the trace events with this name.
    std::vector<double> times(std::string_view ev) const {
        std::vector<double> out;
        for (const auto& e : trace.named(ev))
            out.push_back(e.t);
        return out;
    }
    // Keeps the order of the trace, so front() is the first design event and back() the latest.
    std::vector<std::string> designIds() const {
        std::vector<std::string> out;
        for (const auto& e : trace.named("analytics"))
            if (e.text("kind") == "design") out.push_back(e.text("id"));
        return out;
    }
};

}  // namespace tp
