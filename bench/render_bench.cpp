// What a frame of a typical level costs the renderer: a hilly 257 x 257 terrain, 3,000 trees
// and rocks, 200 animals of 7 parts each, ponds and sun shadows, drawn 1280 x 720 into an
// offscreen framebuffer (Mesa's llvmpipe on a machine without a GPU), against a frame that only
// clears. Every timed frame ends with glFinish, so the figures are the GPU's work too. Run in a
// Release build.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>

#include "backends/gl_render/gl_renderer.h"
#include "backends/gl_render/offscreen_context.h"
#include "backends/gl_render/scene_renderer.h"
#include "backends/gl_render/terrain_mesh.h"
#include "engine/physics/register_physics.h"
#include "engine/physics/terrain.h"
#include "engine/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene_data.h"
#include "engine/scene_object.h"
#include "engine/ui/register_ui.h"
#include "engine/world.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kTreesAndRocks = 3000;
constexpr int kAnimals = 200;

// The 257 samples at spacing 1 start at -128 and end at 128, so the terrain is centred on the
// world's origin. Its diagonal is about 362, within the far clip of 400. The set-up code and the
// mesh benchmark look up "/Ground" and "/Eye" by these names.
constexpr const char* kLevelScene = R"({"objects": [
  {"name": "Ground", "components": [{"type": "Terrain", "fields": {
    "width": 257, "depth": 257, "spacing": 1, "origin": [-128, 0, -128],
    "hillHeight": 16, "hillScale": 60, "seed": 11}}]},
  {"name": "Eye", "tag": "MainCamera", "transform": {"rotation": [14, 20, 0]},
   "components": [{"type": "Camera", "fields": {"fieldOfView": 60, "farClip": 400}}]}
]})";

// Position and rotation are relative to the parent, so an animal's parts follow the place and yaw
// given to its root. The angles are in degrees.
tp::MeshRenderer* addPart(tp::World& world, tp::SceneObject* parent, tp::MeshShape shape,
                          const tp::Vec3& position, const tp::Vec3& size, const tp::Color& color,
                          const tp::Vec3& euler = tp::Vec3(0.0f)) {
    tp::SceneObject* part = world.createObject("Part", parent);
    part->setLocalPosition(position);
    part->setLocalRotation(tp::quatFromEuler(euler));
    auto* renderer = part->addComponent<tp::MeshRenderer>();
    renderer->setShape(shape);
    renderer->setSize(size);
    renderer->setColor(color);
    return renderer;
}

// A low-poly animal of 7 parts: body, head, four legs and a tail, as the game builds them.
void addAnimal(tp::World& world, const tp::Vec3& at, float yaw, const tp::Color& coat) {
    tp::SceneObject* root = world.createObject("Animal");
    root->setPosition(at);
    root->setEulerAngles({0, yaw, 0});
    using tp::MeshShape;
    // The quarter turn about x lays the capsule's long axis, 1.3 on y, along z, the way the animal
    // faces.
    addPart(world, root, MeshShape::Capsule, {0, 0.75f, 0}, {0.5f, 1.3f, 0.5f}, coat, {90, 0, 0});
    addPart(world, root, MeshShape::Sphere, {0, 1.0f, 0.75f}, {0.4f, 0.38f, 0.45f}, coat);
    // Two x values times two z values give the four legs.
    for (float x : {-0.15f, 0.15f})
        for (float z : {-0.4f, 0.4f})
            addPart(world, root, MeshShape::Cylinder, {x, 0.3f, z}, {0.12f, 0.6f, 0.12f}, coat);
    addPart(world, root, MeshShape::Cone, {0, 0.85f, -0.7f}, {0.12f, 0.5f, 0.12f}, coat,
            {-120, 0, 0});
}

// The level, its renderer and the context they live in, made once for every benchmark.
struct Level {
    // Declared first so that it is destroyed last: members go in reverse order, and the renderer
    // still needs a live context when it is torn down.
    std::unique_ptr<tp::OffscreenContext> context;
    tp::World world;
    tp::World empty;
    std::unique_ptr<tp::GlRenderer> renderer;
    // Empty when set-up succeeded. Each benchmark checks it before touching the renderer, which
    // stays null after an early return from the constructor.
    std::string error;

    Level() {
        context = tp::OffscreenContext::create(kWidth, kHeight);
        if (!context) {
            error = "no offscreen OpenGL 3.3 core context";
            return;
        }
        renderer = tp::GlRenderer::create(TP_CONTENT_DIR);
        if (!renderer) {
            error = "the renderer did not start";
            return;
        }
        // The scene text names its components by type, so the types are registered before
        // buildScene has to create them.
        tp::registerUiTypes();
        tp::registerPhysicsTypes();
        tp::MeshRenderer::registerType();
        auto parsed = tp::parseSceneText(kLevelScene, "render_bench.json");
        // A parse error is carried over into the staged result's type, so the one check below
        // handles both failures.
        auto staged = parsed ? tp::buildScene(world, parsed.value())
                             : tp::Result<tp::StagedScene>(parsed.error());
        if (!staged) {
            error = staged.error().message;
            return;
        }
        tp::adoptScene(world, staged.value());
        const tp::Terrain* ground = world.findByPath("/Ground")->getComponent<tp::Terrain>();
        // Puts a point on the terrain's surface. It needs the adopted scene's Terrain, hence its
        // place after adoptScene.
        const auto groundAt = [ground](float x, float z) {
            return tp::Vec3(x, ground->sampleHeight({x, 0, z}), z);
        };
        tp::SceneObject* eye = world.findByPath("/Eye");
        // Only the position is replaced here, 6 above the ground; the downward tilt and the turn
        // come from the scene text.
        eye->setPosition(groundAt(-30, -90) + tp::Vec3(0, 6, 0));

        // A fixed seed gives the same level on each run, so timings can be compared. One more or
        // one fewer draw from it shifts everything placed afterwards.
        tp::Random random(42);
        using tp::MeshShape;
        for (int i = 0; i < kTreesAndRocks; ++i) {
            const tp::Vec3 at = groundAt(random.range(-126, 126), random.range(-126, 126));
            tp::SceneObject* thing = world.createObject("Thing");
            thing->setPosition(at);
            thing->setEulerAngles({0, random.range(0, 360), 0});
            auto* renderer = thing->addComponent<tp::MeshRenderer>();
            // The limits cut 0 to 1 into shares of 0.45, 0.35 and 0.2 for pines, broadleaf trees
            // and rocks. A kind of 0.5 makes a broadleaf; exactly 0.8 makes a rock.
            const float kind = random.range(0, 1);
            if (kind < 0.45f) {
                renderer->setShape(MeshShape::Pine);
                renderer->setSize({2.6f, random.range(6, 9), 2.6f});
                renderer->setColor({0.16f, 0.38f, 0.2f, 1});
            } else if (kind < 0.8f) {
                renderer->setShape(MeshShape::Broadleaf);
                renderer->setSize({4.0f, random.range(5, 7), 4.0f});
                renderer->setColor({0.3f, 0.52f, 0.2f, 1});
            } else {
                // One number scales the whole rock: s = 2 gives 2 x 1.4 x 2.
                const float s = random.range(0.8f, 2.5f);
                renderer->setShape(MeshShape::Rock);
                renderer->setSize({s, s * 0.7f, s});
                renderer->setColor({0.52f, 0.5f, 0.47f, 1});
            }
        }
        for (int i = 0; i < kAnimals; ++i) {
            const tp::Color coat{random.range(0.35f, 0.7f), random.range(0.25f, 0.5f),
                                 random.range(0.15f, 0.3f), 1};
            addAnimal(world, groundAt(random.range(-100, 100), random.range(-100, 100)),
                      random.range(0, 360), coat);
        }
        // The y of 0 is not used: groundAt supplies the height, sampled once at the pond's centre.
        for (const tp::Vec3 pond :
             {tp::Vec3(-20, 0, -50), tp::Vec3(40, 0, 10), tp::Vec3(-60, 0, 60)}) {
            tp::SceneObject* water = world.createObject("Pond");
            water->setPosition(groundAt(pond.x, pond.z) + tp::Vec3(0, 0.4f, 0));
            auto* renderer = water->addComponent<tp::MeshRenderer>();
            renderer->setShape(MeshShape::Water);
            renderer->setSize({24, 1, 24});
            renderer->setColor({0.12f, 0.35f, 0.6f, 0.6f});
        }
        // The one step this world gets, taken after everything is in place. Later frames all draw
        // the same still scene.
        world.step(1.0 / 60.0);
    }
};

// Built on the first call, not at program start, and then shared. A failed set-up is not retried;
// every later caller sees the same error.
Level& level() {
    static Level instance;
    return instance;
}

double renderSeconds(tp::GlRenderer& renderer, const tp::World& world) {
    const auto start = std::chrono::steady_clock::now();
    renderer.render(world, kWidth, kHeight);
    // OpenGL may queue commands and return early. Without this wait the clock could stop before
    // the frame is drawn.
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_EmptyFrame(benchmark::State& state) {
    Level& l = level();
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    for (auto _ : state) {
        l.renderer->render(l.empty, kWidth, kHeight);
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

// The level frame, timed on its own, with an empty frame timed in the same iteration so the
// ratio compares like with like on a busy machine.
void BM_LevelFrame(benchmark::State& state) {
    Level& l = level();
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    renderSeconds(*l.renderer, l.world);  // the terrain upload happens here, untimed
    double levelTotal = 0;
    double emptyTotal = 0;
    for (auto _ : state) {
        const double seconds = renderSeconds(*l.renderer, l.world);
        // Only this frame's time is reported; the empty frame and the extra level frame below stay
        // out of it.
        state.SetIterationTime(seconds);
        levelTotal += seconds;
        emptyTotal += renderSeconds(*l.renderer, l.empty);
        renderSeconds(*l.renderer, l.world);  // so the next timed frame follows a level frame
    }
    const double frames = static_cast<double>(state.iterations());
    // Means per frame, in milliseconds. With 100 iterations, totals of 0.8 s and 0.05 s give 8 ms,
    // 0.5 ms and a ratio of 16.
    state.counters["level_ms"] = levelTotal / frames * 1e3;
    state.counters["empty_ms"] = emptyTotal / frames * 1e3;
    state.counters["vs_empty"] = levelTotal / emptyTotal;
    // lastStats describes the latest render, so a level frame must come directly before it is
    // read.
    renderSeconds(*l.renderer, l.world);
    const tp::RenderStats& stats = l.renderer->lastStats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["drawn"] = stats.instancesDrawn;
    state.counters["culled"] = stats.instancesCulled;
}
// Manual time makes the library use the seconds passed to SetIterationTime in place of its own
// clock around the loop body.
BENCHMARK(BM_LevelFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same frame through a scene renderer of its own with shadows off: what the shadow pass
// costs.
void BM_LevelFrameNoShadows(benchmark::State& state) {
    Level& l = level();
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    tp::SceneLook look;
    look.shadows = false;
    auto scene = tp::SceneRenderer::create(look);
    tp::RenderStats stats;
    // This renderer is new and has drawn nothing yet, so its first frame is kept out of the timed
    // loop.
    scene->render(l.world, kWidth, kHeight, stats);
    for (auto _ : state) {
        scene->render(l.world, kWidth, kHeight, stats);
        glFinish();
    }
}
BENCHMARK(BM_LevelFrameNoShadows)->Unit(benchmark::kMillisecond);

// Building the terrain's mesh on the CPU, what a regenerated terrain costs before its upload.
void BM_TerrainMesh257(benchmark::State& state) {
    // The mesh is built without OpenGL, but its terrain comes from the shared level, so this is
    // skipped too when no context can be made.
    Level& l = level();
    if (!l.error.empty()) {
        state.SkipWithError(l.error.c_str());
        return;
    }
    const tp::Terrain* t = l.world.findByPath("/Ground")->getComponent<tp::Terrain>();
    for (auto _ : state) {
        // A new mesh each time, so allocating and freeing its 257 x 257 samples' worth of data is
        // part of the figure.
        tp::TerrainMeshData mesh =
            tp::buildTerrainMesh(t->width(), t->depth(), t->spacing(), t->origin(), t->heights());
        // Keeps the compiler from dropping a mesh that nothing else reads.
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
}
BENCHMARK(BM_TerrainMesh257)->Unit(benchmark::kMillisecond);

}  // namespace
