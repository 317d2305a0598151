// What the runtime costs per frame and per scene load: the update dispatch of many components
// against the same work as a bare loop (with the state in the component, and with the position
// in the object's transform), routine resumption, a world's teardown, and building a large
// scene from JSON. Manually timed cases count the thread's CPU time (bench/thread_clock.h). Run
// in a Release build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/thread_clock.h"
#include "engine/scene_data.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace {

constexpr double kStep = 1.0 / 60.0;
constexpr int kComponents = 10000;

// The per-component work both update benchmarks do: a position drifting with its velocity,
// bobbing on a sine of time.
struct DriftState {
    tp::Vec3 position{0, 0, 0};
    tp::Vec3 velocity{1, 0, 0.5f};
    float phase = 0;

    void advance(double time, float dt) {
        velocity.y = std::sin(static_cast<float>(time) + phase);
        position += velocity * dt;
    }
};

class Drifter : public tp::Component {
  public:
    DriftState state;
    static void describe(tp::TypeBuilder<Drifter>&) {}

  protected:
    void update() override {
        const tp::Time& t = world().time();
        state.advance(t.scaledTime, t.deltaTime);
    }
};

// One world holding kComponents drifters, each on its own object as in a scene.
struct DriftWorld {
    tp::World world;
    DriftWorld() {
        tp::types().add<Drifter>("BenchDrifter");
        for (int i = 0; i < kComponents; ++i) {
            auto* d = world.createObject("Drifter")->addComponent<Drifter>();
            d->state.phase = static_cast<float>(i) * 0.01f;
        }
        world.step(kStep);  // runs every start, so the timed frames are steady frames
    }
};

// The same work with no runtime at all: a vector of plain structs.
struct BareLoop {
    std::vector<DriftState> states;
    double time = 0;
    BareLoop() : states(kComponents) {
        for (int i = 0; i < kComponents; ++i)
            states[static_cast<std::size_t>(i)].phase = static_cast<float>(i) * 0.01f;
    }
    void frame() {
        time += kStep;
        for (DriftState& s : states)
            s.advance(time, static_cast<float>(kStep));
        benchmark::DoNotOptimize(states.data());
        benchmark::ClobberMemory();
    }
};

// Steps `world` one frame per iteration, each followed by one frame of the bare loop, timed
// apart and interleaved so that a busy machine slows both alike; the reported time is the
// runtime's frame alone and vs_bare the ratio of the two.
void stepAgainstBare(benchmark::State& state, tp::World& world) {
    using Clock = bench::ThreadClock;
    BareLoop bare;
    double runtimeSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        world.step(kStep);
        const auto middle = Clock::now();
        bare.frame();
        const auto end = Clock::now();
        const double frame = std::chrono::duration<double>(middle - begin).count();
        runtimeSeconds += frame;
        bareSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(frame);
    }
    const double components = static_cast<double>(state.iterations()) * kComponents;
    state.counters["ns_per_component"] = runtimeSeconds * 1e9 / components;
    state.counters["bare_ns_per_component"] = bareSeconds * 1e9 / components;
    state.counters["vs_bare"] = runtimeSeconds / bareSeconds;
    state.SetItemsProcessed(state.iterations() * kComponents);
}

// One frame of the runtime with 10,000 updating components, against the bare loop.
void BM_UpdateTenThousandComponents(benchmark::State& state) {
    DriftWorld drift;
    stepAgainstBare(state, drift.world);
}
BENCHMARK(BM_UpdateTenThousandComponents)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The like-for-like case: the drift's position is the object's own, so each update reads and
// writes its transform as game code does (velocity and phase stay in the component). The bare
// loop does the same arithmetic over a vector of the same three values.
class PositionDrifter : public tp::Component {
  public:
    tp::Vec3 velocity{1, 0, 0.5f};
    float phase = 0;
    static void describe(tp::TypeBuilder<PositionDrifter>&) {}

  protected:
    void update() override {
        const tp::Time& t = world().time();
        velocity.y = std::sin(static_cast<float>(t.scaledTime) + phase);
        tp::SceneObject& o = object();
        o.setPosition(o.position() + velocity * t.deltaTime);
    }
};

void BM_UpdateWritesObjectPosition(benchmark::State& state) {
    tp::types().add<PositionDrifter>("BenchPositionDrifter");
    tp::World world;
    for (int i = 0; i < kComponents; ++i) {
        auto* d = world.createObject("Drifter")->addComponent<PositionDrifter>();
        d->phase = static_cast<float>(i) * 0.01f;
    }
    world.step(kStep);
    stepAgainstBare(state, world);
}
BENCHMARK(BM_UpdateWritesObjectPosition)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BareLoopTenThousand(benchmark::State& state) {
    BareLoop bare;
    for (auto _ : state)
        bare.frame();
    state.counters["ns_per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kComponents,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_BareLoopTenThousand)->Unit(benchmark::kMicrosecond);

// Routines that wait in a loop: one per frame, or many with different scaled waits.
class Ticker : public tp::Component {
  public:
    std::int64_t resumes = 0;
    static void describe(tp::TypeBuilder<Ticker>&) {}
    tp::Routine everyFrame() {
        while (true) {
            co_await tp::nextFrame();
            ++resumes;
        }
    }
    tp::Routine everySoOften(double seconds) {
        while (true) {
            co_await tp::waitScaled(seconds);
            ++resumes;
        }
    }
};

// A frame with nothing in it: what every other frame figure includes.
void BM_EmptyFrame(benchmark::State& state) {
    tp::World world;
    for (auto _ : state)
        world.step(kStep);
}
BENCHMARK(BM_EmptyFrame);

// One routine resumed once per frame (the frame's own cost included; see BM_EmptyFrame).
void BM_RoutineNextFrameResume(benchmark::State& state) {
    tp::types().add<Ticker>("BenchTicker");
    tp::World world;
    auto* ticker = world.createObject("Ticker")->addComponent<Ticker>();
    ticker->startRoutine(ticker->everyFrame());
    for (auto _ : state)
        world.step(kStep);
    if (ticker->resumes != state.iterations()) state.SkipWithError("a resume was missed");
}
BENCHMARK(BM_RoutineNextFrameResume);

// 1,000 routines on 1,000 objects waiting 1 to 10 frames' worth of scaled seconds each.
void BM_ThousandRoutinesScaledWaits(benchmark::State& state) {
    tp::types().add<Ticker>("BenchTicker");
    tp::World world;
    std::vector<Ticker*> tickers;
    for (int i = 0; i < 1000; ++i) {
        auto* t = world.createObject("Ticker")->addComponent<Ticker>();
        t->startRoutine(t->everySoOften(kStep * (i % 10 + 1)));
        tickers.push_back(t);
    }
    for (auto _ : state)
        world.step(kStep);
    std::int64_t resumes = 0;
    for (Ticker* t : tickers)
        resumes += t->resumes;
    state.counters["resumes_per_frame"] =
        static_cast<double>(resumes) / static_cast<double>(state.iterations());
    state.counters["ns_per_resume"] = benchmark::Counter(
        static_cast<double>(resumes), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ThousandRoutinesScaledWaits)->Unit(benchmark::kMicrosecond);

// The end of a world of N objects, each with a child and a component running a routine (an
// animal's body and a part): what a level's end costs. Linear means ns_per_object stays put
// from 1,000 to 30,000.
void BM_TeardownWorld(benchmark::State& state) {
    using Clock = bench::ThreadClock;
    tp::types().add<Ticker>("BenchTicker");
    const int count = static_cast<int>(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        auto world = std::make_unique<tp::World>();
        for (int i = 0; i < count; ++i) {
            tp::SceneObject* o = world->createObject("Animal");
            world->createObject("Body", o);
            auto* t = o->addComponent<Ticker>();
            t->startRoutine(t->everySoOften(1.0 + i % 7));
        }
        world->step(kStep);
        const auto begin = Clock::now();
        world.reset();
        const double s = std::chrono::duration<double>(Clock::now() - begin).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    state.counters["ns_per_object"] =
        seconds * 1e9 / (static_cast<double>(state.iterations()) * count);
}
BENCHMARK(BM_TeardownWorld)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Two component types of a typical scene object: a mover with a few values and a link with
// references to other objects and components.
class BenchMover : public tp::Component {
  public:
    float speed = 0;
    tp::Vec3 offset{0, 0, 0};
    std::string label;
    tp::ObjectRef target;
    static void describe(tp::TypeBuilder<BenchMover>& t) {
        t.field("speed", &BenchMover::speed)
            .field("offset", &BenchMover::offset)
            .field("label", &BenchMover::label)
            .field("target", &BenchMover::target);
    }
};

class BenchLink : public tp::Component {
  public:
    bool armed = false;
    tp::ComponentRef<BenchMover> mover;
    std::vector<tp::ObjectRef> neighbours;
    static void describe(tp::TypeBuilder<BenchLink>& t) {
        t.field("armed", &BenchLink::armed)
            .field("mover", &BenchLink::mover)
            .field("neighbours", &BenchLink::neighbours);
    }
};

// 20 groups of 49 items plus the groups themselves: 1,000 objects, each item with both
// components holding four plain values and five references: to items of the next group by
// absolute path, to a sibling by relative path and to itself by ".".
std::string thousandObjectScene() {
    constexpr int kGroups = 20;
    constexpr int kItems = 49;
    std::string json = R"({"objects": [)";
    for (int g = 0; g < kGroups; ++g) {
        const std::string next = "/Group" + std::to_string((g + 1) % kGroups) + "/Item";
        if (g > 0) json += ',';
        json += R"({"name": "Group)";
        json += std::to_string(g);
        json += R"(", "children": [)";
        for (int i = 0; i < kItems; ++i) {
            const std::string n = std::to_string(i);
            if (i > 0) json += ',';
            json += R"({"name": "Item)";
            json += n;
            json += R"(", "transform": {"position": [)";
            json += n;
            json += R"(, 0, 2]}, "components": [{"type": "BenchMover", "fields": {"speed": 1.5, )";
            json += R"("offset": [0, 1, 0], "label": "item )";
            json += n;
            json += R"(", "target": ")";
            json += next;
            json += n;
            json += R"("}}, {"type": "BenchLink", "fields": {"armed": true, "mover": ".", )";
            json += R"("neighbours": [")";
            json += next;
            json += std::to_string((i + 1) % kItems);
            json += R"(", "../Item)";
            json += std::to_string((i + 2) % kItems);
            json += R"(", "."]}}]})";
        }
        json += "]}";
    }
    json += "]}";
    return json;
}

// Parse, build and adopt (awake and onEnable of 1,960 components) into a fresh world; the
// world's teardown is left out. parse_ms and build_adopt_ms split the time.
void BM_LoadThousandObjectScene(benchmark::State& state) {
    using Clock = bench::ThreadClock;
    tp::types().add<BenchMover>("BenchMover");
    tp::types().add<BenchLink>("BenchLink");
    const std::string text = thousandObjectScene();
    double parseSeconds = 0;
    double buildSeconds = 0;
    for (auto _ : state) {
        auto world = std::make_unique<tp::World>();
        const auto begin = Clock::now();
        auto parsed = tp::parseSceneText(text, "bench.json");
        const auto middle = Clock::now();
        if (!parsed) {
            state.SkipWithError(parsed.error().message.c_str());
            break;
        }
        auto staged = tp::buildScene(*world, parsed.value());
        if (!staged) {
            state.SkipWithError(staged.error().message.c_str());
            break;
        }
        tp::adoptScene(*world, staged.value());
        benchmark::DoNotOptimize(world->objectCount());
        parseSeconds += std::chrono::duration<double>(middle - begin).count();
        buildSeconds += std::chrono::duration<double>(Clock::now() - middle).count();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    const double loads = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parseSeconds * 1e3 / loads;
    state.counters["build_adopt_ms"] = buildSeconds * 1e3 / loads;
    state.counters["kib"] = static_cast<double>(text.size()) / 1024;
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadThousandObjectScene)->Unit(benchmark::kMillisecond);

}  // namespace
