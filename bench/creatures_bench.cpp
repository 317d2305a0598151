// What many walking animals cost per frame. Each animal is the game's own: a CharacterMover on
// a hilly terrain with Bullet attached, an Enemy roaming its box with gravity, and an Animation
// playing the deer's clips on the seven parts they move. The pursuers add a NavMeshAgent, a
// FollowPlayer and a health trigger on a child, and chase a wolf over a navigation mesh. The
// same wander logic also runs as a bare loop over plain structs (no engine objects, the ground
// read straight from the terrain's height samples), timed in the same iterations, which gives
// the ratio. The physics alone is measured too: the same number of capsules moved straight
// through the physics world. Times are the main thread's CPU time (bench/thread_clock.h). Run in
// a Release build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "bench/thread_clock.h"
#include "engine/animation/register_animation.h"
#include "engine/navigation/current_navigation.h"
#include "engine/navigation/register_navigation.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/random.h"
#include "engine/scene_data.h"
#include "engine/time.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/creatures/enemy.h"
#include "game/creatures/register_combat.h"

namespace {

using Clock = bench::ThreadClock;
using tp::Vec3;

constexpr double kStep = 1.0 / 60.0;
constexpr int kSamples = 257;  // the terrain: 257 x 257 samples at 1 m, centred, unless asked
// Each wanderer roams a square of this half side around where it starts.
constexpr float kRoamHalf = 8.0f;
// Pursuers start on a ring around the wolf's circle, within chasing range.
constexpr float kWolfCircle = 12.0f;

// The level: the terrain, samples x samples at 1 m centred on the origin, hills 6 m high at a
// 40 m scale.
std::string level(int samples) {
    const int half = (samples - 1) / 2;
    return R"({"objects": [{"name": "Ground", "components": [{"type": "Terrain", "fields": {
        "width": )" +
           std::to_string(samples) + R"(, "depth": )" + std::to_string(samples) +
           R"(, "spacing": 1, "origin": [-)" + std::to_string(half) + ", 0, -" +
           std::to_string(half) + R"(],
        "baseHeight": 0, "hillHeight": 6, "hillScale": 40, "seed": 11}}]}]})";
}

// One deer as a level has it (sizes and speeds of the game's scenes), inactive: the herd is
// made of copies.
std::string animalTemplate(bool pursuer) {
    std::string components = R"(
        {"type": "CharacterMover", "fields": {"radius": 0.45, "height": 1.7}},
        {"type": "Animation", "fields": {"clips": "animation/deer.json", "defaultClip": "idle"}},
        {"type": "Enemy", "fields": {"walkSpeed": 2.2, "RunSpeed": 6.5, "Speed": 2.2,
            "Idle": "idle", "Walk": "walk", "Run": "run",
            "minPositionX": -8, "maxPostionX": 8, "minPositionZ": -8, "maxPositionZ": 8,
            "AiDelayMin": 2, "AiDelayMax": 7}})";
    std::string health;
    if (pursuer) {
        components += R"(,
        {"type": "NavMeshAgent", "fields": {"speed": 6.5, "radius": 0.45, "height": 1.7,
                                            "stoppingDistance": 1.5}},
        {"type": "FollowPlayer"})";
        health = R"(,
        {"name": "Health", "transform": {"position": [0, 0.9, 0]},
         "components": [{"type": "EnemyHealth"},
                        {"type": "SphereCollider", "fields": {"radius": 0.7, "isTrigger": true}}]})";
    }
    return R"({"objects": [{"name": "Deer", "active": false, "components": [)" + components +
           R"(], "children": [
        {"name": "Body", "transform": {"position": [0, 0.95, 0]}},
        {"name": "Head", "transform": {"position": [0, 1.45, 0.75]}},
        {"name": "LegFL", "transform": {"position": [-0.18, 0.7, 0.5]}},
        {"name": "LegFR", "transform": {"position": [0.18, 0.7, 0.5]}},
        {"name": "LegBL", "transform": {"position": [-0.18, 0.7, -0.5]}},
        {"name": "LegBR", "transform": {"position": [0.18, 0.7, -0.5]}},
        {"name": "Tail", "transform": {"position": [0, 1.1, -0.7]}})" +
           health + "]}]}";
}

// The wolf the pursuers chase: walks a circle around the middle of the terrain.
class CirclingWolf : public tp::Component {
  public:
    static void describe(tp::TypeBuilder<CirclingWolf>&) {}

  protected:
    void update() override {
        angle_ += 0.4f * world().time().deltaTime;
        const Vec3 at(kWolfCircle * std::cos(angle_), 0, kWolfCircle * std::sin(angle_));
        object().setPosition(Vec3(at.x, tp::Terrain::active()->sampleHeight(at), at.z));
    }

  private:
    float angle_ = 0;
};

// Where a frame's time goes: stamps taken by hooks around the physics hook, by a routine (resumed
// after every update) and by a post-frame hook (after every lateUpdate and the navigation).
struct FrameSplit {
    Clock::time_point physicsStart, physicsEnd, updatesEnd, frameEnd;
    double physics = 0, updates = 0, late = 0;
    void add() {
        physics += std::chrono::duration<double>(physicsEnd - physicsStart).count();
        updates += std::chrono::duration<double>(updatesEnd - physicsEnd).count();
        late += std::chrono::duration<double>(frameEnd - updatesEnd).count();
    }
};

class SplitTimer : public tp::Component {
  public:
    FrameSplit* split = nullptr;
    static void describe(tp::TypeBuilder<SplitTimer>&) {}
    tp::Routine stamp() {
        while (true) {
            co_await tp::nextFrame();
            split->updatesEnd = Clock::now();
        }
    }
};

void registerTypes() {
    tp::registerPhysicsTypes();
    tp::registerAnimationTypes();
    tp::registerNavigationTypes();
    registerCombatTypes();
    tp::types().add<CirclingWolf>("BenchCirclingWolf");
    tp::types().add<SplitTimer>("BenchSplitTimer");
}

tp::SceneObject* load(tp::World& world, const std::string& text) {
    auto parsed = tp::parseSceneText(text, "creatures_bench.json");
    auto staged = tp::buildScene(world, parsed.value());
    tp::adoptScene(world, staged.value());
    return world.roots().back();
}

// Where animal i of n starts: a lattice over the terrain for wanderers, a ring for pursuers.
Vec3 startOf(int i, int n, bool pursuer, int samples) {
    if (pursuer) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        const float radius = 20.0f + 15.0f * static_cast<float>(i % 7) / 6.0f;
        return Vec3(radius * std::cos(angle), 0, radius * std::sin(angle));
    }
    const float halfSide = static_cast<float>(samples - 1) / 2;
    const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    const float cell = (2 * halfSide - 2 * kRoamHalf) / static_cast<float>(perRow);
    return Vec3(-halfSide + kRoamHalf + (static_cast<float>(i % perRow) + 0.5f) * cell, 0,
                -halfSide + kRoamHalf + (static_cast<float>(i / perRow) + 0.5f) * cell);
}

// The game's world with Bullet attached, the terrain and `count` animals, stepped two seconds
// so every animal has started, landed and is on its way.
struct Herd {
    tp::BulletPhysics physics;
    tp::PhysicsWorldScope physicsScope{physics};
    tp::DetourNavigation navigation;
    tp::NavigationScope navigationScope{navigation};
    tp::World world;
    FrameSplit split;
    std::vector<tp::SceneObject*> animals;

    Herd(int count, bool pursuers, int samples = kSamples) {
        registerTypes();
        tp::rng().reseed(7);
        world.addHook(tp::World::Phase::Physics, [this] { split.physicsStart = Clock::now(); });
        tp::attachPhysics(world);
        world.addHook(tp::World::Phase::Physics, [this] { split.physicsEnd = Clock::now(); });
        if (pursuers) tp::attachNavigation(world);
        world.addHook(tp::World::Phase::PostFrame, [this] { split.frameEnd = Clock::now(); });
        auto* timer = world.createObject("Timer")->addComponent<SplitTimer>();
        timer->split = &split;
        timer->startRoutine(timer->stamp());

        load(world, level(samples));
        const tp::Terrain* terrain = tp::Terrain::active();
        if (pursuers) {
            load(world, R"({"objects": [
                {"name": "Level", "components": [{"type": "NavMeshSurface"}]},
                {"name": "Wolf", "tag": "Player", "components": [{"type": "BenchCirclingWolf"}]}]})");
        }
        tp::SceneObject* deer = load(world, animalTemplate(pursuers));
        for (int i = 0; i < count; ++i) {
            const Vec3 at = startOf(i, count, pursuers, samples);
            tp::SceneObject* animal = world.instantiate(*deer);
            animal->setPosition(Vec3(at.x, terrain->sampleHeight(at) + 0.05f, at.z));
            animal->setActive(true);
            animals.push_back(animal);
        }
        for (int i = 0; i < 120; ++i)
            world.step(kStep);
        split = FrameSplit{};
    }
};

// The Enemy's wander logic over plain structs: think, turn, steer, move and fall, with the foot
// kept on the ground read from the height samples and no engine object anywhere.
struct BareHerd {
    struct Animal {
        Vec3 foot{0.0f};
        Vec3 start{0.0f};
        Vec3 target{0.0f};
        Vec3 moveDirection{0.0f};
        float yaw = 0;
        float speed = 2.2f;
        float timethink = 0;
        float fall = 0;
        int state = 0;
        bool grounded = false;
    };
    std::vector<Animal> animals;
    const tp::Terrain* terrain;
    tp::Random random{7};

    BareHerd(int count, bool pursuers, const tp::Terrain* t, int samples = kSamples) : terrain(t) {
        for (int i = 0; i < count; ++i) {
            Animal a;
            a.foot = a.start = startOf(i, count, pursuers, samples);
            a.foot.y = terrain->sampleHeight(a.foot);
            animals.push_back(a);
        }
    }
    void frame() {
        const float dt = static_cast<float>(kStep);
        for (Animal& a : animals) {
            if (a.timethink <= 0) {
                a.target = Vec3(random.range(a.start.x - kRoamHalf, a.start.x + kRoamHalf), 0,
                                random.range(a.start.z - kRoamHalf, a.start.z + kRoamHalf));
                a.timethink = random.range(2, 7);
                a.state = random.rangeInclusive(0, 2);
            } else {
                a.timethink -= dt;
            }
            a.target.y = a.foot.y;
            const Vec3 to = a.target - a.foot;
            const float distance = glm::length(to);
            if (distance > 1e-4f) {
                float wanted = std::fmod(glm::degrees(std::atan2(to.x, to.z)) + 360.0f, 360.0f);
                a.yaw += (wanted - a.yaw) * std::min(1.0f, dt);
            }
            const Vec3 wanted = distance > 1e-4f ? to / distance : Vec3(0.0f);
            if (a.state == 1) {
                a.moveDirection = Vec3(0.0f);
            } else {
                a.moveDirection += (wanted - a.moveDirection) * std::min(1.0f, dt);
                a.speed = a.state == 0 ? 2.2f : 6.5f;
            }
            a.moveDirection.y = a.fall;
            a.foot += a.moveDirection * a.speed * dt;
            const float ground = terrain->sampleHeight(a.foot);
            a.grounded = a.foot.y <= ground + 0.3f;
            if (a.grounded) a.foot.y = ground;
            if (!a.grounded) a.fall -= 90.0f * dt;
        }
        benchmark::DoNotOptimize(animals.data());
        benchmark::ClobberMemory();
    }
};

// One frame of `count` animals. Each iteration also runs one frame of the bare loop, timed
// apart, so a busy machine slows both alike.
// Args: animals, and terrain samples a side (257 unless given: one animal per 6.6 m^2 for
// 10,000, a dense herd in which half the moves have a neighbour within reach).
void runHerd(benchmark::State& state, bool pursuers) {
    const int count = static_cast<int>(state.range(0));
    const int samples = state.range(1) > 0 ? static_cast<int>(state.range(1)) : kSamples;
    Herd herd(count, pursuers, samples);
    BareHerd bare(count, pursuers, tp::Terrain::active(), samples);
    double engineSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        herd.world.step(kStep);
        const auto middle = Clock::now();
        bare.frame();
        const auto end = Clock::now();
        herd.split.add();
        const double frame = std::chrono::duration<double>(middle - begin).count();
        engineSeconds += frame;
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(frame);
    }
    const double frames = static_cast<double>(state.iterations());
    const double updates = frames * count;
    state.counters["ms_per_frame"] = engineSeconds * 1e3 / frames;
    state.counters["animal_updates_per_s"] = updates / engineSeconds;
    state.counters["ns_per_animal"] = engineSeconds * 1e9 / updates;
    state.counters["bare_ns_per_animal"] = bareSeconds * 1e9 / updates;
    // The bare loop is the wander logic alone (no physics, no clips): this is the whole frame
    // over logic only, not a like-for-like ratio (engine_bench's BM_UpdateWritesObjectPosition
    // is that one).
    state.counters["frame_vs_bare_logic_only"] = engineSeconds / bareSeconds;
    state.counters["physics_ms"] = herd.split.physics * 1e3 / frames;
    state.counters["update_ms"] = herd.split.updates * 1e3 / frames;
    state.counters["late_ms"] = herd.split.late * 1e3 / frames;
}

void BM_Wanderers(benchmark::State& state) {
    runHerd(state, false);
}
BENCHMARK(BM_Wanderers)
    ->Args({1000, 257})
    ->Args({10000, 257})
    ->Args({10000, 513})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// How the frame grows with the herd at one density (one animal per 26 m^2, as a level has
// them): 1,000, 10,000 and 100,000 wanderers on terrains of 163, 513 and 1,621 samples a side.
// Linear growth keeps ns_per_animal the same.
BENCHMARK(BM_Wanderers)
    ->Name("BM_WanderersScaling")
    ->Args({1000, 163})
    ->Args({10000, 513})
    ->Args({100000, 1621})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The end of a herd's world: every animal's components hear onDisable and onDestroy, their
// colliders leave the physics world and the objects go. Linear means ns_per_animal stays put.
void BM_HerdTeardown(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        auto herd = std::make_unique<Herd>(count, false, 513);
        const auto begin = Clock::now();
        herd.reset();
        const double s = std::chrono::duration<double>(Clock::now() - begin).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns_per_animal"] =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_HerdTeardown)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_Pursuers(benchmark::State& state) {
    runHerd(state, true);
}
BENCHMARK(BM_Pursuers)
    ->Args({200, 257})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The physics alone: `count` capsules of the same size, moved with the bare loop's motion
// straight through the physics world on the same terrain, then one step; no engine objects.
void BM_MoversOnly(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Herd ground(0, false);
    BareHerd bare(count, false, tp::Terrain::active());
    std::vector<tp::ColliderId> ids;
    for (const BareHerd::Animal& a : bare.animals) {
        tp::CharacterDesc desc;
        desc.radius = 0.45f;
        desc.height = 1.7f;
        desc.position = a.foot + Vec3(0, 0.05f, 0);
        ids.push_back(ground.physics.createCharacter(desc));
    }
    // Returns the seconds the physics took; the wander logic driving it is not counted.
    auto frame = [&] {
        bare.frame();
        const auto begin = Clock::now();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            BareHerd::Animal& a = bare.animals[i];
            const Vec3 motion = a.moveDirection * a.speed * static_cast<float>(kStep);
            a.foot = ground.physics.moveCharacter(ids[i], motion).position;
        }
        ground.physics.step();
        return std::chrono::duration<double>(Clock::now() - begin).count();
    };
    for (int i = 0; i < 120; ++i)
        frame();
    for (auto _ : state)
        state.SetIterationTime(frame());
    state.counters["ns_per_animal"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoversOnly)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
