// How fast the game simulates each level headless: the shipped gameplay scene with the level
// chosen, played by the autoplay through the input path, on the fixed 1/60 s step and one
// thread (the navigation mesh is built before timing starts). Reported as simulated seconds
// per real second (counter "x_realtime"); the target is 30 or more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "apps/autoplay/autoplay_bot.h"
#include "apps/common/component_types.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "backends/sqlite_store/sqlite_store.h"
#include "bench/thread_clock.h"
#include "engine/animation/pose_viewing.h"
#include "engine/audio_listener.h"
#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/scene_data.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/saved_state/game_prefs.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
// Simulated seconds timed per iteration: the first task and more of every level.
constexpr int kTimedFrames = 20 * 60;

void BM_SimulateLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    tp::setStderrLogLevel(tp::LogLevel::Error);
    tp::registerAllComponentTypes();
    auto parsed =
        tp::parseSceneFile(std::filesystem::path(TP_CONTENT_DIR) / "scenes" / "gameplay.json");
    if (!parsed) {
        state.SkipWithError(parsed.error().message.c_str());
        return;
    }
    tp::NullAudio audio;
    tp::AudioDeviceScope audioScope(audio);
    auto store = tp::SqliteStore::openInMemory();
    GamePrefs::useStore(store.get());
    // As the headless game runs: no picture, so no part poses are written.
    const tp::PoseViewingScope viewing(tp::PoseViewing::Nobody);
    double simulated = 0;
    double real = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tp::BulletPhysics physics;
        tp::PhysicsWorldScope physicsScope(physics);
        tp::DetourNavigation navigation;
        tp::NavigationScope navigationScope(navigation);
        LevelSelection::SelectedLevel = level;
        {
            tp::World world;
            tp::attachAudio(world);
            tp::attachPhysics(world);
            tp::attachNavigation(world);
            tp::InputJoystick stick(world, tp::InputJoystick::Gate::PlayerControls);
            tp::JoystickScope stickScope(stick);
            auto staged = tp::buildScene(world, parsed.value());
            if (!staged) {
                state.SkipWithError(staged.error().message.c_str());
                break;
            }
            tp::adoptScene(world, staged.value());
            tp::AutoplayBot bot(world, tp::AutoplayBot::Mode::One);
            world.step(kStep);  // the level wakes and its mesh is built
            state.ResumeTiming();
            const auto begin = std::chrono::steady_clock::now();
            const auto cpuBegin = bench::ThreadClock::now();
            int frames = 0;
            for (; frames < kTimedFrames && !world.quitRequested(); ++frames)
                world.step(kStep);
            real += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            cpu += std::chrono::duration<double>(bench::ThreadClock::now() - cpuBegin).count();
            simulated += frames * kStep;
            state.PauseTiming();
            bot.finish();
        }
        state.ResumeTiming();
    }
    GamePrefs::useStore(nullptr);
    state.counters["x_realtime"] = real > 0 ? simulated / real : 0;
    // The same over the thread's own CPU time: what the wall clock shows on a core of its own.
    state.counters["x_realtime_cpu"] = cpu > 0 ? simulated / cpu : 0;
}
BENCHMARK(BM_SimulateLevel)->DenseRange(1, 10)->Unit(benchmark::kMillisecond)->Iterations(2);

// Level start, cold: from the gameplay scene's file to the first frame in which the level is
// playable (the level woken and its navigation mesh built, nothing cached), with a new store
// and fresh physics and navigation worlds each time, in the process's CPU time (the mesh
// builder's workers included). Run it pinned to one core (taskset -c N), as on a one-core
// device.
void BM_LevelStartCold(benchmark::State& state) {
    using Clock = bench::ProcessClock;
    const int level = static_cast<int>(state.range(0));
    tp::setStderrLogLevel(tp::LogLevel::Error);
    tp::registerAllComponentTypes();
    const auto file = std::filesystem::path(TP_CONTENT_DIR) / "scenes" / "gameplay.json";
    tp::NullAudio audio;
    tp::AudioDeviceScope audioScope(audio);
    double seconds = 0;
    for (auto _ : state) {
        auto store = tp::SqliteStore::openInMemory();
        GamePrefs::useStore(store.get());
        tp::BulletPhysics physics;
        tp::PhysicsWorldScope physicsScope(physics);
        tp::DetourNavigation navigation;
        tp::NavigationScope navigationScope(navigation);
        LevelSelection::SelectedLevel = level;
        {
            tp::World world;
            tp::attachAudio(world);
            tp::attachPhysics(world);
            tp::attachNavigation(world);
            const auto begin = Clock::now();
            auto parsed = tp::parseSceneFile(file);
            if (!parsed) {
                state.SkipWithError(parsed.error().message.c_str());
                break;
            }
            auto staged = tp::buildScene(world, parsed.value());
            if (!staged) {
                state.SkipWithError(staged.error().message.c_str());
                break;
            }
            tp::adoptScene(world, staged.value());
            world.step(kStep);
            const double s = std::chrono::duration<double>(Clock::now() - begin).count();
            seconds += s;
            state.SetIterationTime(s);
        }
        GamePrefs::useStore(nullptr);
    }
    state.counters["start_ms"] = seconds * 1e3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LevelStartCold)
    ->DenseRange(1, 10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
