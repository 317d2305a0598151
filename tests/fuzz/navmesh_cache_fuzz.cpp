// Fuzzes the navmesh cache reader as the game meets it: a cache file in the data folder is read
// for a level and, when accepted, handed to Detour and walked on (nearest points, a path, an
// agent for a few steps). The input is the whole file. Its key and checksum are stamped in
// before the read, as anyone editing the file can do, so the fuzzer spends its time on the
// tile data behind the checksum rather than on the checksum itself.
//
// The level is fixed: 32 x 32 m of hilly ground in 3 x 3 tiles with a rock and a pond. The seeds
// in corpus/navmesh_cache_fuzz/ are real caches of that ground, with and without the rock and the
// pond; to make them again (after a change to the file format or to the level below):
//   TP_NAVMESH_CACHE_SEEDS=tests/fuzz/corpus/navmesh_cache_fuzz
//   build/fuzz/tests/fuzz/navmesh_cache_fuzz
//
// Set TMPDIR to a memory file system (scripts/fuzz uses /dev/shm): every run writes the file.
#include <stdlib.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/detour_navigation/detour_navigation.h"
#include "backends/detour_navigation/nav_input_key.h"
#include "backends/detour_navigation/navmesh_cache.h"
#include "engine/log.h"

namespace {

namespace fs = std::filesystem;

tp::NavBox boxAt(tp::Vec3 center, tp::Vec3 half) {
    tp::NavBox box;
    box.center = center;
    box.halfExtents = half;
    return box;
}

tp::NavBuildInput level(bool rock, bool pond) {
    tp::NavBuildInput in;
    tp::NavTerrain& t = in.terrain;
    t.width = t.depth = 33;
    t.spacing = 1;
    t.origin = tp::Vec3(-16, 0, -16);
    for (int z = 0; z < t.depth; ++z)
        for (int x = 0; x < t.width; ++x)
            t.heights.push_back(1.5f * std::sin(0.3f * static_cast<float>(x)) *
                                std::cos(0.25f * static_cast<float>(z)));
    in.settings.cellSize = 0.5f;
    in.settings.cellHeight = 0.2f;
    in.settings.tileSize = 12;
    in.settings.threads = 1;
    if (rock) in.obstacles.push_back(boxAt({4, 1, -3}, {2, 2, 1.5f}));
    if (pond) in.unwalkableAreas.push_back(boxAt({-7, 0, 6}, {3, 2, 4}));
    return in;
}

struct Fixture {
    tp::NavBuildInput input = level(true, true);
    std::uint64_t key = tp::navInputKey(input);
    fs::path file;
};

Fixture* fixture = nullptr;

void writeSeeds(const fs::path& dir) {
    const struct {
        const char* name;
        bool rock, pond;
    } seeds[] = {{"rock_and_pond.navmesh", true, true},
                 {"open_ground.navmesh", false, false},
                 {"pond_only.navmesh", false, true}};
    for (const auto& seed : seeds) {
        tp::DetourNavigation nav;
        const tp::NavStatus built = nav.build(level(seed.rock, seed.pond));
        const tp::NavStatus saved = built ? nav.saveCache(dir / seed.name) : built;
        std::printf("%s: %s\n", seed.name, saved ? "written" : saved.error.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tp::setStderrLogLevel(tp::LogLevel::Error);
    if (const char* seeds = std::getenv("TP_NAVMESH_CACHE_SEEDS")) {
        writeSeeds(seeds);
        std::exit(0);
    }
    fixture = new Fixture;
    std::string dir = (fs::temp_directory_path() / "tp-navmesh-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) std::abort();
    fixture->file = fs::path(dir) / "level.navmesh";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> image(data, data + size);
    tp::sealNavCacheImage(image, fixture->key);
    std::ofstream(fixture->file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image.data()),
               static_cast<std::streamsize>(image.size()));

    tp::DetourNavigation nav;
    if (!nav.loadCache(fixture->file, fixture->input)) return 0;
    // An accepted mesh must hold up under what the game does with it.
    (void)nav.nearestPoint({0, 0, 0}, {16, 4, 16});
    (void)nav.findPath({-14, 0, -14}, {14, 0, 14});
    (void)nav.pathDistance({10, 0, -12}, {-12, 0, 10});
    const tp::NavAgentId agent = nav.createAgent({}, {-10, 0, -10});
    (void)nav.setDestination(agent, {12, 0, 12});
    for (int step = 0; step < 10; ++step)
        nav.update(0.1f);
    return 0;
}
