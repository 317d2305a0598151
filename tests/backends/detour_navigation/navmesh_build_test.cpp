// Building the navmesh: what it covers, how bad input fails, tiles and threads, and the cache.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "backends/detour_navigation/detour_navigation.h"
#include "backends/detour_navigation/nav_input_key.h"
#include "backends/detour_navigation/navmesh_cache.h"
#include "backends/detour_navigation/recast_tile_builder.h"
#include "engine/trace.h"
#include "tests/backends/detour_navigation/nav_scenes.h"

namespace {

using namespace navtest;
using tp::DetourNavigation;
using tp::Vec3;
namespace fs = std::filesystem;

TEST(NavmeshBuild, BuildsGroundAroundAnObstacleAndTracesIt) {
    // The recorder has to exist before the build so that it can catch the event read at the end of
    // the test.
    tp::TraceRecorder recorder;
    DetourNavigation nav;
    const tp::NavStatus status = nav.build(boxScene());
    ASSERT_TRUE(status) << status.error;
    EXPECT_TRUE(nav.hasMesh());
    EXPECT_GT(nav.meshStats().polygons, 0);
    EXPECT_EQ(nav.meshStats().tiles, 4);  // 40 m of ground in 32 m tiles

    // Open ground is on the mesh at terrain height; the inside of the block is not, and the
    // nearest point to its centre keeps the agent radius from its side.
    const auto open = nav.nearestPoint({-15, 0.3f, 12}, {0.5f, 1, 0.5f});
    ASSERT_TRUE(open.has_value());
    EXPECT_NEAR(open->x, -15, 1e-3);
    EXPECT_NEAR(open->y, 0, 0.15);
    // The search box reaches 1 m sideways, which stays inside the block's 3 m half width, so it
    // can find no ground. The next query reaches 5 m and gets past the side.
    EXPECT_FALSE(nav.nearestPoint({0, 0, 0}, {1, 3, 1}).has_value());
    const auto beside = nav.nearestPoint({0, 0, 0}, {5, 3, 5});
    ASSERT_TRUE(beside.has_value());
    // The larger of |x| and |z| tells how far a point is from the centre of a square block,
    // whichever side it lies beside. The side is at 3, and the rest is the clearance kept for the
    // agent.
    EXPECT_GE(std::max(std::abs(beside->x), std::abs(beside->z)), 3.3f);
    // Agents never stand on top of an obstacle either.
    EXPECT_FALSE(nav.nearestPoint({0, 2, 0}, {2, 0.5f, 2}).has_value());

    const auto events = recorder.named("navmesh_ready");
    // One build must give exactly one event, and its numbers must agree with meshStats().
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].integer("polygons"), nav.meshStats().polygons);
    EXPECT_EQ(events[0].integer("tiles"), 4);
}

TEST(NavmeshBuild, RotatedObstacleBlocksItsOwnFootprint) {
    tp::NavBuildInput in;
    in.terrain = flatTerrain(41);
    // The log is 16 m long and 2 m wide before it is turned. A builder that used its unrotated or
    // its enclosing box would block the wrong ground.
    in.obstacles.push_back(box({0, 1, 0}, {8, 1, 1}, 45));  // a log lying diagonally
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(in));
    // Turned 45 degrees about +y, the log's own x axis runs along (1, 0, -1): on that line the
    // ground is gone, across it (x = z), 5.7 m out, it is open.
    EXPECT_FALSE(nav.nearestPoint({4, 0, -4}, {0.4f, 1, 0.4f}).has_value());
    // Both test points are 5.7 m from the centre. Along the log that is within its 8 m half
    // length, while across it the half width is just 1 m.
    EXPECT_TRUE(nav.nearestPoint({4, 0, 4}, {0.4f, 1, 0.4f}).has_value());
}

TEST(NavmeshBuild, SlopeIsWalkableOnlyUpToTheMaxSlope) {
    // The terrain triangles face up: a 30 degree hillside is walkable under a 45 degree limit
    // and the mesh follows its height.
    tp::NavBuildInput in = slopeScene(30);
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(in));
    // The ground at x = 0 is 15 * tan(30°) = 8.7 m high, and the query starts at y = 20, so it
    // needs a tall search box to reach down to it.
    const auto p = nav.nearestPoint({0, 20, 0}, {0.5f, 30, 0.5f});
    ASSERT_TRUE(p.has_value());
    // The mesh is built from cells, so its height may be off by two cell heights plus the rise of
    // the slope across one cell.
    const float tolerance =
        2 * in.settings.cellHeight + in.settings.cellSize * std::tan(glm::radians(30.f));
    EXPECT_NEAR(p->y, 15 * std::tan(glm::radians(30.f)), tolerance);

    // With the limit below the 30 degrees of the hillside no ground is left to walk on. That
    // counts as a failed build, and the mesh from the first build is dropped too.
    in.settings.maxSlopeDegrees = 20;
    const tp::NavStatus steep = nav.build(in);
    EXPECT_FALSE(steep);
    EXPECT_NE(steep.error.find("walkable"), std::string::npos) << steep.error;
    EXPECT_FALSE(nav.hasMesh());
}

TEST(NavmeshBuild, RejectsBadInputWithASentence) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(tp::NavBuildInput&);
        const char* mentions;
    };
    // Each entry spoils one thing in a valid scene, and its last string must appear in the error.
    // For the NaN height, index 45 in a grid 41 samples wide is row 1, column 4, hence "x 4, z 1".
    const Case cases[] = {
        {"one column", [](tp::NavBuildInput& in) { in.terrain.width = 1; }, "2 x 2"},
        {"heights missing", [](tp::NavBuildInput& in) { in.terrain.heights.pop_back(); },
         "heights"},
        {"zero spacing", [](tp::NavBuildInput& in) { in.terrain.spacing = 0; }, "spacing"},
        {"NaN height", [](tp::NavBuildInput& in) { in.terrain.heights[45] = NAN; }, "x 4, z 1"},
        {"negative radius", [](tp::NavBuildInput& in) { in.settings.agentRadius = -1; }, "radius"},
        {"slope 90", [](tp::NavBuildInput& in) { in.settings.maxSlopeDegrees = 90; }, "slope"},
        {"tiny agent", [](tp::NavBuildInput& in) { in.settings.agentHeight = 0.1f; }, "height"},
        {"negative box", [](tp::NavBuildInput& in) { in.obstacles[0].halfExtents.y = -1; },
         "obstacle 0"},
        {"zero rotation",
         [](tp::NavBuildInput& in) {
             // A quaternion of four zeros has no length, so it cannot be normalised into a
             // rotation.
             in.unwalkableAreas.push_back(NavBox{{0, 0, 0}, {1, 1, 1}, {0, 0, 0, 0}});
         },
         "unwalkable area 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tp::NavBuildInput in = boxScene();
        c.spoil(in);
        DetourNavigation nav;
        // A good build comes first, so the check that no mesh is left shows that the failed build
        // removed one, not that there was none to begin with.
        ASSERT_TRUE(nav.build(boxScene()));
        const tp::NavStatus status = nav.build(in);
        EXPECT_FALSE(status);
        EXPECT_NE(status.error.find(c.mentions), std::string::npos) << status.error;
        EXPECT_FALSE(nav.hasMesh());  // a failed build leaves no mesh behind
    }
}

TEST(NavmeshBuild, TilesAndThreadsGiveTheSameNavigation) {
    // One tile and 10 m tiles must agree on how far it is around the block (tiles meet without
    // seams), and the thread count must not change the result at all.
    tp::NavBuildInput in = boxScene();
    in.settings.tileSize = 0;
    DetourNavigation single;
    ASSERT_TRUE(single.build(in));
    in.settings.tileSize = 10;
    in.settings.threads = 1;
    DetourNavigation tiledOne;
    ASSERT_TRUE(tiledOne.build(in));
    in.settings.threads = 4;
    DetourNavigation tiledFour;
    ASSERT_TRUE(tiledFour.build(in));
    // 40 m of ground in 10 m tiles gives more tiles than the four that the default size produces,
    // so the routes compared below do cross tile borders.
    EXPECT_GT(tiledOne.meshStats().tiles, 4);

    const Vec3 from{-15, 0, 1}, to{15, 0, -1};
    const auto a = single.pathDistance(from, to);
    const auto b = tiledOne.pathDistance(from, to);
    ASSERT_TRUE(a && b);
    // Different tile sizes split the ground into different polygons, so the lengths may differ by
    // up to five percent. The comparison of thread counts below allows no difference at all.
    EXPECT_NEAR(*a, *b, 0.05f * *a);

    EXPECT_EQ(tiledOne.meshStats().polygons, tiledFour.meshStats().polygons);
    const tp::NavPath p1 = tiledOne.findPath(from, to);
    const tp::NavPath p4 = tiledFour.findPath(from, to);
    ASSERT_EQ(p1.corners.size(), p4.corners.size());
    for (std::size_t i = 0; i < p1.corners.size(); ++i)
        EXPECT_EQ(p1.corners[i], p4.corners[i]);
}

TEST(NavmeshBuild, DefaultWorkersFollowTheCpusTheProcessMayUse) {
    // A thread pinned to two CPUs (as taskset or a container leaves a process) counts two, not
    // the machine's cores; a build from there still gives the same mesh as one thread.
    std::thread pinned([] {
        // The affinity calls take 0 for the calling thread. Running them in a thread of its own
        // leaves the CPU mask of the test's main thread as it was.
        cpu_set_t all;
        ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
        cpu_set_t two;
        CPU_ZERO(&two);
        int kept = 0;
        // The two CPUs are picked from those already allowed, because their numbers need not start
        // at 0 and the system may refuse others.
        for (int cpu = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &two);
                ++kept;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof(two), &two), 0);
        // The count is compared with kept and not with 2, since a machine or container may offer a
        // single CPU.
        EXPECT_EQ(tp::usableCpuCount(), kept);

        tp::NavBuildInput in = boxScene();
        in.settings.tileSize = 10;
        // Zero asks for the default number of workers, which is what the pinned CPU mask should
        // decide.
        in.settings.threads = 0;
        DetourNavigation pinnedBuild;
        ASSERT_TRUE(pinnedBuild.build(in));
        in.settings.threads = 1;
        DetourNavigation oneThread;
        ASSERT_TRUE(oneThread.build(in));
        EXPECT_EQ(pinnedBuild.meshStats().polygons, oneThread.meshStats().polygons);
    });
    // The lambda's checks run in the other thread, so the test waits for it before going on.
    pinned.join();
    EXPECT_GE(tp::usableCpuCount(), 1);
}

class NavCache : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp() writes the chosen name over the six X characters, so it needs a string that it
        // can change. That string then holds the real path.
        std::string pattern = (fs::temp_directory_path() / "tp-nav-cache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // The "level" directory is not created here, so saveCache() has to make it.
        file_ = dir_ / "level" / "nav.cache";
    }
    void TearDown() override {
        // The overload with an error code does not throw when the removal fails, so the cleanup
        // cannot turn into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void spoilByte(std::streamoff offset) {
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        // The byte is read, changed and written back in place. The file position must be set again
        // before the write, both because reading moved it and because a file stream needs a seek
        // between reading and writing.
        f.seekg(offset);
        char c = 0;
        f.get(c);
        f.seekp(offset);
        // XOR with a value other than zero changes the byte whatever it was, so the file is
        // certain to differ afterwards.
        f.put(static_cast<char>(c ^ 0x5a));
    }

    fs::path dir_;
    fs::path file_;
};

TEST_F(NavCache, LoadedMeshAnswersLikeTheBuiltOne) {
    const tp::NavBuildInput in = wallScene();
    DetourNavigation built;
    ASSERT_TRUE(built.build(in));
    const tp::NavStatus saved = built.saveCache(file_);
    ASSERT_TRUE(saved) << saved.error;

    DetourNavigation loaded;
    // The level is passed along with the file so that the loader can tell whether the cache was
    // made from the same input.
    const tp::NavStatus status = loaded.loadCache(file_, in);
    ASSERT_TRUE(status) << status.error;
    EXPECT_TRUE(loaded.meshStats().fromCache);
    EXPECT_EQ(loaded.meshStats().polygons, built.meshStats().polygons);
    const tp::NavPath a = built.findPath({0, 0, -10}, {0, 0, 10});
    const tp::NavPath b = loaded.findPath({0, 0, -10}, {0, 0, 10});
    ASSERT_FALSE(a.corners.empty());
    ASSERT_EQ(a.corners.size(), b.corners.size());
    // The corners are compared exactly, with no tolerance, because the loaded mesh must hold the
    // same data as the built one.
    for (std::size_t i = 0; i < a.corners.size(); ++i)
        EXPECT_EQ(a.corners[i], b.corners[i]);
}

TEST_F(NavCache, RefusesStaleDamagedAndMissingFiles) {
    tp::NavBuildInput in = wallScene();
    {
        DetourNavigation nav;
        EXPECT_FALSE(nav.saveCache(file_));  // nothing built yet
        ASSERT_TRUE(nav.build(in));
        ASSERT_TRUE(nav.saveCache(file_));
    }
    DetourNavigation nav;
    tp::NavBuildInput moved = in;
    // Moving the wall by 1 m makes the input differ from what the cache was saved for, though the
    // file itself is intact.
    moved.obstacles[0].center.x += 1;
    tp::NavStatus status = nav.loadCache(file_, moved);
    EXPECT_FALSE(status);
    EXPECT_NE(status.error.find("other level data"), std::string::npos) << status.error;
    // This world had no mesh before the refused load, so it has none now. The next steps build one
    // first and check that it survives.
    EXPECT_FALSE(nav.hasMesh());

    // The world keeps the mesh it has when a cache is refused.
    ASSERT_TRUE(nav.build(moved));
    spoilByte(static_cast<std::streamoff>(fs::file_size(file_) / 2));
    // This call passes the level that the file was saved for, so the changed byte is the one thing
    // left to refuse.
    status = nav.loadCache(file_, in);
    EXPECT_FALSE(status);
    EXPECT_NE(status.error.find("damaged"), std::string::npos) << status.error;
    EXPECT_TRUE(nav.hasMesh());

    // 20 bytes is less than the 32 byte file header, so the loader must cope with a file that ends
    // before its header does.
    fs::resize_file(file_, 20);
    EXPECT_FALSE(nav.loadCache(file_, in));
    EXPECT_FALSE(nav.loadCache(dir_ / "missing.cache", in));
    EXPECT_TRUE(nav.hasMesh());
}

// A cache whose checksum was recomputed after a change: every header count, index and size is
// checked against the bytes present and the level's own build before Detour sees the tile.
class CraftedCache : public NavCache {
  protected:
    void SetUp() override {
        // The base SetUp() creates the directory and sets file_, which saveCache() needs below.
        NavCache::SetUp();
        input_ = boxScene();  // four tiles
        DetourNavigation built;
        ASSERT_TRUE(built.build(input_));
        ASSERT_TRUE(built.saveCache(file_));
        std::ifstream in(file_, std::ios::binary);
        image_.assign(std::istreambuf_iterator<char>(in), {});
        // The tests read and write at fixed offsets without bounds checks, so the image must reach
        // at least past the first tile's header.
        ASSERT_GT(image_.size(), kFirstTile + sizeof(dtMeshHeader));
    }
    // The image is taken by value because sealing changes it. It is sealed with the key of the
    // right level, so a refusal comes from the edit and not from a wrong checksum or key.
    void writeSealed(std::vector<unsigned char> image) const {
        tp::sealNavCacheImage(image, tp::navInputKey(input_));
        std::ofstream(file_, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
    }

    // The file header (32 bytes) and the mesh parameters (28) and tile count (4) come first,
    // then the first tile's size and its data.
    static constexpr std::size_t kParams = 32;
    static constexpr std::size_t kTileCount = kParams + 28;
    static constexpr std::size_t kFirstTileSize = kTileCount + 4;
    // Traced through: the parameters start at 32, the tile count at 32 + 28 = 60, the first tile's
    // size at 64 and its data at 68. A change to the file layout must be carried over here.
    static constexpr std::size_t kFirstTile = kFirstTileSize + 4;

    tp::NavBuildInput input_;
    // The intact file as saved. Each case edits a copy, so no edit reaches the next case.
    std::vector<unsigned char> image_;
};

template <class T>
void put(std::vector<unsigned char>& image, std::size_t offset, T value) {
    // memcpy works at offsets that are not aligned for T, where a cast pointer would not be
    // allowed. Nothing is checked here, so the caller must keep offset + sizeof(T) within the
    // image.
    std::memcpy(image.data() + offset, &value, sizeof value);
}
// T cannot be deduced from the arguments, so callers name it. It must be a type that can be copied
// byte by byte, such as int or dtPoly.
template <class T>
T get(const std::vector<unsigned char>& image, std::size_t offset) {
    T value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

TEST_F(CraftedCache, EveryChangedHeaderFieldAndSizeIsRefusedBeforeDetourSeesIt) {
    using Edit = std::function<void(std::vector<unsigned char>&)>;
    const std::size_t h = kFirstTile;
    // The returned edit outlives this call, so the inner lambda captures by value. References to
    // field and delta would dangle by the time the loop runs it.
    const auto header = [&](std::size_t field, int delta) -> Edit {
        return [=](std::vector<unsigned char>& im) {
            put<int>(im, h + field, get<int>(im, h + field) + delta);
        };
    };
    const auto setField = [&](std::size_t field, int value) -> Edit {
        return [=](std::vector<unsigned char>& im) { put<int>(im, h + field, value); };
    };
    // The polygons follow the vertices, which take three floats each, with the size rounded up to
    // a multiple of 4. For 10 vertices that is 120 bytes, and (120 + 3) & ~3 stays 120.
    const auto polys =
        h + sizeof(dtMeshHeader) +
        ((3 * sizeof(float) *
              static_cast<std::size_t>(get<int>(image_, h + offsetof(dtMeshHeader, vertCount))) +
          3) &
         ~std::size_t{3});
    const struct {
        const char* name;
        Edit edit;
        const char* expected;  // in the error
    } cases[] = {
        {"vertCount + 1", header(offsetof(dtMeshHeader, vertCount), 1), "counts"},
        {"vertCount huge", setField(offsetof(dtMeshHeader, vertCount), 60000), "counts"},
        {"polyCount + 1", header(offsetof(dtMeshHeader, polyCount), 1), "offMeshBase"},
        {"polyCount, offMeshBase and detailMeshCount + 1",
         [&](auto& im) {
             // These three counts depend on one another, and raising one alone is caught by
             // comparing them. Raised together they still agree, so it takes the check against the
             // tile's size to notice.
             for (std::size_t f :
                  {offsetof(dtMeshHeader, polyCount), offsetof(dtMeshHeader, offMeshBase),
                   offsetof(dtMeshHeader, detailMeshCount)})
                 put<int>(im, h + f, get<int>(im, h + f) + 1);
         },
         "counts"},
        {"maxLinkCount 0", setField(offsetof(dtMeshHeader, maxLinkCount), 0), "maxLinkCount"},
        {"maxLinkCount + 1000", header(offsetof(dtMeshHeader, maxLinkCount), 1000), "counts"},
        {"maxLinkCount - 1", header(offsetof(dtMeshHeader, maxLinkCount), -1), "counts"},
        {"offMeshConCount 1", setField(offsetof(dtMeshHeader, offMeshConCount), 1),
         "offMeshConCount"},
        {"detailMeshCount - 1", header(offsetof(dtMeshHeader, detailMeshCount), -1),
         "detailMeshCount"},
        {"detailVertCount + 1", header(offsetof(dtMeshHeader, detailVertCount), 1), "counts"},
        {"detailTriCount - 1", header(offsetof(dtMeshHeader, detailTriCount), -1), "counts"},
        {"bvNodeCount + 1", header(offsetof(dtMeshHeader, bvNodeCount), 1), "bvNodeCount"},
        {"x outside the grid", setField(offsetof(dtMeshHeader, x), 7), "x/y/layer"},
        {"layer 1", setField(offsetof(dtMeshHeader, layer), 1), "x/y/layer"},
        {"magic", setField(offsetof(dtMeshHeader, magic), 0), "magic"},
        {"version", header(offsetof(dtMeshHeader, version), 1), "version"},
        {"walkableRadius",
         [&](auto& im) { put<float>(im, h + offsetof(dtMeshHeader, walkableRadius), 9.f); },
         "walkable"},
        {"bmin moved", [&](auto& im) { put<float>(im, h + offsetof(dtMeshHeader, bmin), 500.f); },
         "bmin"},
        {"polygon corner past vertCount",
         [&](auto& im) { put<unsigned short>(im, polys + offsetof(dtPoly, verts), 0xfffe); },
         "vertex past vertCount"},
        {"polygon neighbour past polyCount",
         [&](auto& im) { put<unsigned short>(im, polys + offsetof(dtPoly, neis), 0x7fff); },
         "neighbour"},
        {"polygon corner repeated",
         [&](auto& im) {
             // Two equal corners in a row give an edge of no length, although both indices are
             // within range.
             auto poly = get<dtPoly>(im, polys);
             poly.verts[1] = poly.verts[0];
             put(im, polys, poly);
         },
         "repeats a corner"},
        {"polygon corner moved among the others",
         [&](auto& im) {
             // The first corner of the first polygon to the middle of its other corners: the
             // polygon is no longer convex (or, a triangle, has no area).
             const auto poly = get<dtPoly>(im, polys);
             // The vertices start right after the tile header. Each takes 12 bytes, so coordinate
             // k of vertex v is at verts + 12 * v + 4 * k.
             const std::size_t verts = h + sizeof(dtMeshHeader);
             float middle[3] = {0, 0, 0};
             for (int j = 1; j < poly.vertCount; ++j)
                 for (int k = 0; k < 3; ++k)
                     middle[k] += get<float>(im, verts + 12 * poly.verts[j] + 4 * k) /
                                  static_cast<float>(poly.vertCount - 1);
             for (int k = 0; k < 3; ++k)
                 put<float>(im, verts + 12 * poly.verts[0] + 4 * k, middle[k]);
         },
         "polys has a polygon"},
        {"inner neighbour that does not share the edge back",
         [&](auto& im) {
             auto poly = get<dtPoly>(im, polys);
             // Detour stores an inner neighbour as its index plus one, with 0 for none. The
             // polygon count is therefore a valid value that names the last polygon, and it passes
             // a plain range check.
             const int last = get<int>(im, h + offsetof(dtMeshHeader, polyCount));
             for (int j = 0; j < poly.vertCount; ++j) {
                 // Edges with DT_EXT_LINK lead to another tile and are left alone. An edge that
                 // already names the last polygon is passed over too, as writing the same value
                 // would change nothing.
                 if ((poly.neis[j] & DT_EXT_LINK) == 0 && poly.neis[j] != last) {
                     poly.neis[j] = static_cast<unsigned short>(last);
                     break;
                 }
             }
             put(im, polys, poly);
         },
         "does not share the edge back"},
        {"portal to the opposite side",
         [&](auto& im) {
             const int count = get<int>(im, h + offsetof(dtMeshHeader, polyCount));
             for (int i = 0; i < count; ++i) {
                 auto poly = get<dtPoly>(im, polys + sizeof(dtPoly) * static_cast<std::size_t>(i));
                 for (int j = 0; j < poly.vertCount; ++j) {
                     if (poly.neis[j] & DT_EXT_LINK) {
                         // The low bits of a portal hold the tile side it lies on. Adding 4 and
                         // keeping three bits gives the opposite side: 0 becomes 4, and 6 becomes
                         // 10 & 7 = 2.
                         poly.neis[j] = DT_EXT_LINK | ((poly.neis[j] + 4) & 7);
                         put(im, polys + sizeof(dtPoly) * static_cast<std::size_t>(i), poly);
                         // One changed portal is enough, so the edit ends at the first one it
                         // finds.
                         return;
                     }
                 }
             }
         },
         "portal off the tile side"},
        {"detail triangles with no outline edge",
         [&](auto& im) {
             const auto count = [&](std::size_t field) {
                 return static_cast<std::size_t>(get<int>(im, h + field));
             };
             // Rounds up to a multiple of 4, as Detour does for each section of a tile: 13 becomes
             // 16, and 16 stays 16.
             const auto align4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
             // The sections follow one another as polygons, links, detail meshes, detail vertices
             // and detail triangles, so each offset is the one before plus the rounded size of the
             // section between.
             const std::size_t details =
                 polys + align4(sizeof(dtPoly) * count(offsetof(dtMeshHeader, polyCount))) +
                 align4(sizeof(dtLink) * count(offsetof(dtMeshHeader, maxLinkCount)));
             const std::size_t tris =
                 details +
                 align4(sizeof(dtPolyDetail) * count(offsetof(dtMeshHeader, detailMeshCount))) +
                 align4(12 * count(offsetof(dtMeshHeader, detailVertCount)));
             const auto detail = get<dtPolyDetail>(im, details);
             // A detail triangle takes four bytes: three corner indices and then its edge flags.
             // Clearing the fourth byte leaves the shape intact but marks none of its edges as
             // lying on the polygon's outline.
             for (unsigned t = 0; t < detail.triCount; ++t)
                 im[tris + 4 * (detail.triBase + t) + 3] = 0;
         },
         "marks no edge"},
        {"mesh maxTiles", [&](auto& im) { put<int>(im, kParams + 20, 1 << 20); },
         "mesh parameters"},
        {"tile count + 1",
         [&](auto& im) {
             // The count goes from 4 to 5 with no data added, so the loader would look for a tile
             // beyond the end.
             put<std::uint32_t>(im, kTileCount, get<std::uint32_t>(im, kTileCount) + 1);
         },
         "tile"},
        {"tile size past the file",
         [&](auto& im) { put<std::uint32_t>(im, kFirstTileSize, 0x7fffffff); }, "size"},
        {"tile size - 4",
         [&](auto& im) {
             // With a size 4 bytes short, the tile's own data no longer fits its header, and the
             // next tile would be read from the wrong place.
             put<std::uint32_t>(im, kFirstTileSize, get<std::uint32_t>(im, kFirstTileSize) - 4);
         },
         "tile"},
        {"truncated", [](auto& im) { im.resize(im.size() - 100); }, "damaged"},
        {"bytes after the last tile", [](auto& im) { im.insert(im.end(), 8, 0); }, "follow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> image = image_;
        c.edit(image);
        writeSealed(image);
        // A new world for each case starts without a mesh, so hasMesh() below shows whether this
        // load let anything in.
        DetourNavigation nav;
        const tp::NavStatus status = nav.loadCache(file_, input_);
        EXPECT_FALSE(status);
        EXPECT_NE(status.error.find("damaged"), std::string::npos) << status.error;
        // The first text says that the file was refused as damaged. This one shows that the check
        // meant for the edit did it, and not another that happened to fail earlier.
        EXPECT_NE(status.error.find(c.expected), std::string::npos) << status.error;
        EXPECT_FALSE(nav.hasMesh());
    }
    // The untouched image, sealed the same way, loads: the checks refuse only what is wrong.
    writeSealed(image_);
    DetourNavigation nav;
    const tp::NavStatus status = nav.loadCache(file_, input_);
    EXPECT_TRUE(status) << status.error;
}

TEST_F(NavCache, TheWriterReplacesAPlantedLinkInsteadOfFollowingIt) {
    const tp::NavBuildInput in = wallScene();
    DetourNavigation nav;
    ASSERT_TRUE(nav.build(in));
    const fs::path victim = dir_ / "victim.txt";
    std::ofstream(victim) << "keep me";
    // The link has to be planted before the first save, so the directory that saveCache() would
    // otherwise make is created here.
    fs::create_directories(file_.parent_path());
    fs::create_symlink(victim, file_);
    // The old temporary name too: nothing may be written through a link there either.
    fs::create_symlink(victim, fs::path(file_.string() + ".tmp"));
    // The save must succeed and put a file of its own at this name. The checks below show that the
    // link's target kept its text and that the name is no longer a link.
    ASSERT_TRUE(nav.saveCache(file_));
    std::ifstream kept(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");
    EXPECT_FALSE(fs::is_symlink(file_));
    // The mode is compared over all permission bits, so the file must be readable and writable by
    // its owner and closed to group and others.
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    DetourNavigation again;
    // The level is built afresh here, so the cache is matched by the content of the input and not
    // by the object that was passed to build().
    EXPECT_TRUE(again.loadCache(file_, wallScene()));
}

}  // namespace
