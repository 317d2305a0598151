// What navigation costs on a level-sized map: building the navmesh of a 256 x 256 m heightfield
// (1 m spacing, rolling hills) with 300 trees and rocks and three ponds, a path across it, and
// one frame of 200 agents chasing a moving target (destination set and remaining distance read
// for every agent, as pursuers do each frame, then one update); and the build a level's
// NavMeshSurface makes from a scene: the gameplay terrain (129 x 129 samples at 1 m, hills 1.5 m
// high at a 40 m scale, seed 7) with 300 tree trunks as box colliders. Run in a Release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "backends/detour_navigation/detour_navigation.h"
#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/nav_mesh_surface.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace {

using tp::Vec3;

constexpr int kSamples = 256;
constexpr float kHalf = (kSamples - 1) / 2.f;

float groundHeight(float x, float z) {
    return 3.f * std::sin(x * 0.05f) * std::cos(z * 0.04f) + 1.2f * std::sin(x * 0.13f + z * 0.07f);
}

// A small deterministic generator, so every run and machine places the same obstacles.
class Lcg {
  public:
    float next() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state_ >> 40) / static_cast<float>(1 << 24);
    }
    float range(float lo, float hi) { return lo + (hi - lo) * next(); }

  private:
    std::uint64_t state_ = 0x2545f4914f6cdd1dull;
};

tp::NavBuildInput benchLevel() {
    tp::NavBuildInput in;
    in.terrain.width = in.terrain.depth = kSamples;
    in.terrain.spacing = 1;
    in.terrain.origin = Vec3(-kHalf, 0, -kHalf);
    in.terrain.heights.resize(kSamples * kSamples);
    for (int z = 0; z < kSamples; ++z) {
        for (int x = 0; x < kSamples; ++x) {
            in.terrain.heights[z * kSamples + x] = groundHeight(x - kHalf, z - kHalf);
        }
    }
    Lcg rng;
    for (int i = 0; i < 300; ++i) {
        const float x = rng.range(-120, 120), z = rng.range(-120, 120);
        const bool tree = i % 3 != 0;
        const Vec3 half =
            tree ? Vec3(0.4f, 3, 0.4f) : Vec3(rng.range(0.8f, 2.5f), 1, rng.range(0.8f, 2.5f));
        tp::NavBox box;
        box.center = Vec3(x, groundHeight(x, z) + half.y - 0.3f, z);
        box.halfExtents = half;
        box.rotation = glm::angleAxis(glm::radians(rng.range(0, 90)), tp::kUp);
        in.obstacles.push_back(box);
    }
    for (const Vec3 c : {Vec3(-60, 0, 40), Vec3(50, 0, -70), Vec3(80, 0, 80)}) {
        in.unwalkableAreas.push_back(
            {Vec3(c.x, groundHeight(c.x, c.z), c.z), Vec3(8, 2, 5), tp::Quat(1, 0, 0, 0)});
    }
    return in;
}

// Args: tile size in metres (0 = one tile), worker threads (0 = one per hardware thread).
void BM_NavmeshBuild(benchmark::State& state) {
    tp::setStderrLogLevel(tp::LogLevel::Warning);
    tp::NavBuildInput in = benchLevel();
    in.settings.tileSize = static_cast<float>(state.range(0));
    in.settings.threads = static_cast<int>(state.range(1));
    tp::DetourNavigation nav;
    for (auto _ : state) {
        const tp::NavStatus status = nav.build(in);
        if (!status) state.SkipWithError(status.error.c_str());
    }
    state.counters["tiles"] = nav.meshStats().tiles;
    state.counters["polygons"] = nav.meshStats().polygons;
}
BENCHMARK(BM_NavmeshBuild)
    ->Args({32, 0})
    ->Args({64, 0})
    ->Args({32, 1})
    ->Args({0, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

tp::DetourNavigation& builtLevel() {
    static tp::DetourNavigation nav;
    if (!nav.hasMesh()) {
        tp::setStderrLogLevel(tp::LogLevel::Warning);
        (void)nav.build(benchLevel());
    }
    return nav;
}

void BM_PathAcrossTheLevel(benchmark::State& state) {
    tp::DetourNavigation& nav = builtLevel();
    float length = 0;
    for (auto _ : state) {
        const tp::NavPath path = nav.findPath({-115, 0, -115}, {115, 0, 115});
        length = path.length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["metres"] = length;
}
BENCHMARK(BM_PathAcrossTheLevel)->Unit(benchmark::kMicrosecond);

// Arg: number of agents.
void BM_AgentsChaseAMovingTarget(benchmark::State& state) {
    tp::DetourNavigation& nav = builtLevel();
    const int count = static_cast<int>(state.range(0));
    std::vector<tp::NavAgentId> agents;
    Lcg rng;
    tp::AgentDesc desc;
    desc.speed = 5;
    desc.stoppingDistance = 1.5f;
    for (int i = 0; i < count; ++i) {
        agents.push_back(nav.createAgent(desc, {rng.range(-100, 100), 5, rng.range(-100, 100)}));
    }
    constexpr float dt = 1.f / 60.f;
    float time = 0;
    float remaining = 0;
    // The target walks a circle of 60 m radius at 4 m/s.
    auto frame = [&] {
        time += dt;
        const Vec3 target(60 * std::cos(time / 15), 5, 60 * std::sin(time / 15));
        for (const tp::NavAgentId id : agents) {
            nav.setDestination(id, target);
            remaining += nav.remainingDistance(id);
        }
        nav.update(dt);
    };
    for (auto _ : state)
        frame();
    benchmark::DoNotOptimize(remaining);
    state.counters["agents"] = count;
    state.counters["per_agent"] =
        benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (const tp::NavAgentId id : agents)
        nav.removeAgent(id);
}
BENCHMARK(BM_AgentsChaseAMovingTarget)->Arg(200)->Arg(20)->Unit(benchmark::kMicrosecond);

// A level as the game loads it: the Terrain component makes the hills, each trunk is a scene
// object with a BoxCollider, and the level's NavMeshSurface gathers them and builds (no cache).
void BM_NavmeshBuildOfALevel(benchmark::State& state) {
    tp::setStderrLogLevel(tp::LogLevel::Warning);
    tp::registerPhysicsTypes();
    tp::registerNavigationTypes();
    tp::DetourNavigation nav;
    tp::NavigationScope scope(nav);
    tp::World world;
    auto parsed = tp::parseSceneText(R"({"objects": [
        {"name": "Ground", "components": [{"type": "Terrain", "fields": {
          "width": 129, "depth": 129, "spacing": 1, "origin": [-64, 0, -64],
          "hillHeight": 1.5, "hillScale": 40, "seed": 7}}]},
        {"name": "Level"}]})",
                                     "nav_bench_level.json");
    auto staged = parsed ? tp::buildScene(world, parsed.value())
                         : tp::Result<tp::StagedScene>(parsed.error());
    if (!staged) {
        state.SkipWithError(staged.error().message.c_str());
        return;
    }
    tp::adoptScene(world, staged.value());
    const tp::Terrain* terrain = tp::Terrain::active();
    tp::SceneObject* level = world.findByPath("/Level");
    Lcg rng;
    for (int i = 0; i < 300; ++i) {
        const float x = rng.range(-60, 60), z = rng.range(-60, 60);
        tp::SceneObject* tree = world.createObject("Tree", level);
        tree->setPosition(Vec3(x, terrain->sampleHeight(Vec3(x, 0, z)) + 2.7f, z));
        tree->addComponent<tp::BoxCollider>()->setSize(Vec3(0.8f, 6, 0.8f));
    }
    tp::NavMeshSurface* surface = level->addComponent<tp::NavMeshSurface>();
    for (auto _ : state) {
        const tp::NavStatus status = surface->build();
        if (!status) state.SkipWithError(status.error.c_str());
    }
    state.counters["obstacles"] = static_cast<double>(surface->gatherInput().obstacles.size());
    state.counters["polygons"] = surface->meshStats().polygons;
}
BENCHMARK(BM_NavmeshBuildOfALevel)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
