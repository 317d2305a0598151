// Fuzzes level content: scene data holding a level's Terrain (hills, channels, plateaus,
// ramps), Forest, water and animals is loaded into a world with the real physics and
// navigation, woken and run for a few frames, so the heights are generated, the trees placed,
// the navigation mesh built and the animals moved from whatever the fields say. Inputs that
// would only be slow (a terrain of millions of samples, tens of thousands of trees) are cut
// down first: the fuzzer looks for crashes, not for patience.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "apps/common/component_types.h"
#include "backends/bullet_physics/bullet_physics.h"
#include "backends/detour_navigation/detour_navigation.h"
#include "backends/null_audio/null_audio.h"
#include "engine/audio_listener.h"
#include "engine/log.h"
#include "engine/navigation/current_navigation.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/terrain.h"
#include "engine/scene_data.h"
#include "engine/scenery/forest.h"
#include "engine/world.h"

namespace {

constexpr int kMaxSamples = 97;  // per side of a terrain
constexpr int kMaxTrees = 400;   // trees and rocks of a forest
constexpr std::size_t kMaxObjects = 300;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tp::setStderrLogLevel(tp::LogLevel::Error);
    tp::registerAllComponentTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = tp::parseSceneText(text, "level.json");
    if (!parsed || parsed->objectCount() > kMaxObjects) return 0;
    tp::NullAudio audio;
    tp::AudioDeviceScope audioScope(audio);
    tp::BulletPhysics physics;
    tp::PhysicsWorldScope physicsScope(physics);
    tp::DetourNavigation navigation;
    tp::NavigationScope navigationScope(navigation);
    tp::World world;
    tp::attachAudio(world);
    tp::attachPhysics(world);
    tp::attachNavigation(world);
    auto staged = tp::buildScene(world, parsed.value());
    if (!staged) return 0;
    for (const auto& object : staged->all) {
        if (auto* terrain = object->getComponent<tp::Terrain>();
            terrain != nullptr &&
            (terrain->width() > kMaxSamples || terrain->depth() > kMaxSamples))
            return 0;
        if (auto* forest = object->getComponent<tp::Forest>();
            forest != nullptr && forest->requestedCount() > kMaxTrees)
            return 0;
    }
    tp::adoptScene(world, staged.value());
    for (int frame = 0; frame < 5; ++frame)
        world.step(1.0 / 30.0);
    return 0;
}
