// NavMeshSurface: what a level's mesh is made from, building again when the level is enabled
// again or the navigation world changes, the cache, and the failures that leave agents as
// harmless no-ops.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/physics/collider.h"
#include "engine/trace.h"
#include "tests/engine/navigation/navigation_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using test::LogCapture;

// Loads the meadow scene, or a tiny level without ground, into a world and follows one navmesh
// build from gathered input to finished mesh. A build is triggered by activating the level or
// switching the navigation world, stays pending, and is then run by the next frame or by an agent
// asking for a path. The tests read the outcome from point queries, mesh statistics, trace events
// and log lines. Recorders and log captures are created before the step whose output they count,
// because loadMeadow already runs the first build.
class NavMeshSurfaceTest : public navigation_test::MeadowTest {};

// Compares by distance with a small tolerance, since centre and half extents are floats that may
// carry rounding. Both checks are non-fatal, so a wrong box reports its centre and its size
// together.
void expectBox(const NavBox& box, const Vec3& center, const Vec3& half, const char* what) {
    EXPECT_LT(glm::distance(box.center, center), 1e-4f) << what;
    EXPECT_LT(glm::distance(box.halfExtents, half), 1e-4f) << what;
}

TEST_F(NavMeshSurfaceTest, TheMeshIsMadeOfTheTerrainStaticCollidersAndWater) {
    TraceRecorder recorder;
    loadMeadow();
    const NavBuildInput input = surface().gatherInput();

    const Terrain& ground = *Terrain::active();
    EXPECT_EQ(input.terrain.width, 41);
    EXPECT_EQ(input.terrain.depth, 41);
    EXPECT_EQ(input.terrain.origin, Vec3(-20, 0, -20));
    EXPECT_EQ(input.terrain.heights, ground.heights());
    EXPECT_EQ(input.settings.cellSize, 0.25f);
    EXPECT_EQ(input.settings.agentRadius, 0.5f);

    // The wall and the rock; not the disabled gate, the wolf's body or the companion's collar.
    ASSERT_EQ(input.obstacles.size(), 2u);
    // Half extents reach both ways from the centre: the wall spans x -0.5 to 0.5 and z -8 to 8.
    // The checks go by index, so they also pin the order in which obstacles are gathered.
    expectBox(input.obstacles[0], {0, 1, 0}, {0.5f, 2, 8}, "wall");
    expectBox(input.obstacles[1], {-8, 0.3f, -12}, {1.5f, 1.5f, 1.5f}, "rock");
    // Three water triggers, then the listed shallows.
    ASSERT_EQ(input.unwalkableAreas.size(), 4u);
    // This strip covers x 7 to 17 and z 14 to 17. The shallows below cover x 14 to 17 and z 10 to
    // 14, so the two boxes meet at z = 14.
    expectBox(input.unwalkableAreas[0], {12, 0.3f, 15.5f}, {5, 2, 1.5f}, "north pond");
    expectBox(input.unwalkableAreas[3], {15.5f, 0.3f, 12}, {1.5f, 2, 2}, "shallows");

    // The wall's inside and the pond are off the mesh, the open meadow on it.
    const Vec3 near(0.2f, 3, 0.2f);
    // The search reach is narrow sideways, so ground beside the wall cannot answer for its inside:
    // from x = 0 it gets to 0.2, while the wall's face is at 0.5. It is tall so that the exact
    // terrain height does not matter.
    EXPECT_FALSE(navigation.nearestPoint({0, 0.3f, 0}, near));
    EXPECT_FALSE(navigation.nearestPoint({12, 0.3f, 8.5f}, near));
    EXPECT_TRUE(navigation.nearestPoint({-12, 0.3f, 8}, near));

    const auto built = recorder.named("navmesh_built");
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].text("object"), "/Levels/Meadow");
    EXPECT_EQ(built[0].integer("polygons"), navigation.meshStats().polygons);
    EXPECT_GT(built[0].integer("polygons"), 0);
    EXPECT_EQ(built[0].fields.size(), 2u) << "nothing time- or cache-dependent";
    EXPECT_EQ(surface().meshStats().polygons, navigation.meshStats().polygons);
}

// The gate's collider starts disabled, so its spot is walkable in the first mesh and must vanish
// from the second.
TEST_F(NavMeshSurfaceTest, EnablingTheLevelAgainBuildsAgainWithWhatChanged) {
    TraceRecorder recorder;
    loadMeadow();
    SceneObject* level = find("/Levels/Meadow");
    SceneObject* gate = find("/Levels/Meadow/Gate");
    const Vec3 inGate(-8, 0.3f, 12);
    const Vec3 near(0.2f, 3, 0.2f);
    EXPECT_TRUE(navigation.nearestPoint(inGate, near));

    level->setActive(false);
    // The collider is switched on while the level is inactive, so the change can reach the mesh
    // only through the build that reactivation asks for.
    gate->getComponent<Collider>()->setEnabled(true);
    step();
    EXPECT_TRUE(navigation.nearestPoint(inGate, near)) << "a disabled surface keeps its mesh";
    level->setActive(true);
    EXPECT_TRUE(surface().buildPending());
    step();
    EXPECT_FALSE(surface().buildPending());
    EXPECT_FALSE(navigation.nearestPoint(inGate, near));
    // One build comes from loadMeadow and one from the reactivation; the frame stepped while the
    // level was inactive adds none.
    EXPECT_EQ(recorder.named("navmesh_built").size(), 2u);

    // Agents are placed on the new mesh and walk it.
    NavMeshAgent& agent = wolf();
    EXPECT_TRUE(agent.isOnMesh());
    EXPECT_TRUE(agent.setDestination({-12, 0, 8}));
}

TEST_F(NavMeshSurfaceTest, AgentsAskingForPathsBuildAPendingMeshAtOnce) {
    // The fixture is loaded directly because loadMeadow would also step a frame, and that frame
    // would already have built the mesh.
    ASSERT_EQ(navigation_test::loadFixture(world, "meadow.json"), "");
    EXPECT_TRUE(surface().buildPending());
    // No frame has run: the destination itself builds the mesh it needs.
    EXPECT_TRUE(wolf().setDestination({8, 0, 0}));
    EXPECT_FALSE(surface().buildPending());
    EXPECT_TRUE(navigation.hasMesh());
}

TEST_F(NavMeshSurfaceTest, AnotherNavigationWorldTakesTheAgentsAndBuildsItsOwnMesh) {
    TraceRecorder recorder;
    loadMeadow();
    {
        DetourNavigation other;
        // Declared after the world it makes current, so it ends first: the previous navigation
        // world is current again before this one is destroyed.
        NavigationScope otherScope(other);
        // No frame has run since the scope began, so the agent has to change worlds as part of the
        // switch itself.
        EXPECT_EQ(wolf().navigationWorldOfAgent(), &other);
        EXPECT_FALSE(navigation.isAlive(wolf().agentId()));
        step();
        EXPECT_TRUE(other.hasMesh());
        EXPECT_EQ(other.meshStats().polygons, navigation.meshStats().polygons);
        EXPECT_TRUE(wolf().setDestination({8, 0, 0}));
        step(30);
    }
    EXPECT_EQ(wolf().navigationWorldOfAgent(), &navigation);
    EXPECT_TRUE(wolf().setDestination({8, 0, 0}));
    // The builds are loadMeadow's, the one in the other world, and one after returning. No frame
    // is stepped after the inner scope ends, so the third cannot rely on a world step.
    EXPECT_EQ(recorder.named("navmesh_built").size(), 3u);
}

// A cache folder of the test's own, removed afterwards, and no cache for the tests after it.
class CacheDir {
  public:
    // The process id keeps test processes running side by side out of one another's folder, and
    // the removal clears leftovers from an earlier run with the same id. The navmesh subfolder is
    // not created here, so saving has to create it.
    CacheDir()
        : dir_(std::filesystem::temp_directory_path() /
               ("tp_navigation_cache_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(dir_);
        setNavigationCacheDir(dir_ / "navmesh");
    }
    // The setting outlives this object, so it is cleared before the folder it points to is
    // deleted.
    ~CacheDir() {
        setNavigationCacheDir({});
        std::filesystem::remove_all(dir_);
    }
    // Expects the level's path /Levels/Meadow to become the file name, without its leading slash
    // and with the inner one turned into an underscore.
    std::filesystem::path file() const { return dir_ / "navmesh" / "Levels_Meadow.navmesh"; }

  private:
    std::filesystem::path dir_;
};

TEST_F(NavMeshSurfaceTest, TheCacheRoundTripsAndABadFileIsRebuilt) {
    CacheDir cache;
    TraceRecorder recorder;
    LogCapture logs;
    loadMeadow();
    const NavMeshStats first = surface().meshStats();
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(std::filesystem::exists(cache.file()));

    SceneObject* level = find("/Levels/Meadow");
    // Toggling the level marks its surface for building, and the step carries that out, from the
    // cache when the file is usable.
    auto reenable = [&] {
        level->setActive(false);
        level->setActive(true);
        step();
    };
    reenable();
    const NavMeshStats second = surface().meshStats();
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_TRUE(wolf().setDestination({8, 0, 0}));
    // The backend reports its own timings; the surface adds nothing on a good cache.
    EXPECT_EQ(logs.countContaining("NavMeshSurface"), 0);

    // The temporary stream closes at the end of this statement, so the bad contents are on disk
    // before the level is enabled again.
    std::ofstream(cache.file(), std::ios::trunc) << "not a navmesh";
    reenable();
    EXPECT_FALSE(surface().meshStats().fromCache);
    EXPECT_EQ(surface().meshStats().polygons, first.polygons);
    EXPECT_EQ(logs.countContaining("NavMeshSurface /Levels/Meadow: navmesh cache not used"), 1);
    EXPECT_EQ(logs.countContaining("moved to " + cache.file().string() + ".rejected"), 1);
    // The total of one shows that refusing the file takes a single surface line and that the
    // earlier load, save and reload logged none.
    EXPECT_EQ(logs.countContaining("NavMeshSurface"), 1);
    // The refused file is kept aside for a look, and a good cache took its place.
    std::ifstream rejected(cache.file().string() + ".rejected");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(rejected), {}), "not a navmesh");
    reenable();
    EXPECT_TRUE(surface().meshStats().fromCache) << "the rebuilt mesh was saved again";

    // Built or loaded, the trace says the same thing.
    const auto built = recorder.named("navmesh_built");
    // One event from loadMeadow and one from each of the three reenable calls: loaded, rebuilt
    // after the bad file, loaded again.
    ASSERT_EQ(built.size(), 4u);
    // Lines are compared from the "ev" key onward, so whatever comes before it may differ between
    // builds.
    for (const TraceEvent& event : built)
        EXPECT_EQ(formatTraceLine(event).substr(formatTraceLine(event).find("\"ev\"")),
                  formatTraceLine(built[0]).substr(formatTraceLine(built[0]).find("\"ev\"")));
}

TEST_F(NavMeshSurfaceTest, ACacheFolderThatCannotBeMadeOnlyCostsTheSave) {
    const std::filesystem::path blocker = std::filesystem::temp_directory_path() /
                                          ("tp_navigation_blocker_" + std::to_string(::getpid()));
    // A regular file cannot hold a subfolder, so creating navmesh beneath it fails.
    std::ofstream(blocker) << "a file where the folder should be";
    setNavigationCacheDir(blocker / "navmesh");
    LogCapture logs(LogLevel::Warning);
    loadMeadow();
    // Runs even when an assertion inside loadMeadow fails, since that returns from the helper
    // alone; later tests therefore do not inherit the blocked folder.
    setNavigationCacheDir({});
    std::filesystem::remove(blocker);
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(logs.countContaining("NavMeshSurface /Levels/Meadow: navmesh cache folder"), 1);
    EXPECT_TRUE(wolf().setDestination({8, 0, 0}));
}

TEST_F(NavMeshSurfaceTest, WithoutTerrainTheBuildFailsAndAgentsStandStill) {
    loadMeadow();
    // A level of its own with no ground: the meadow's mesh must not linger for it.
    find("/Levels/Meadow")->setActive(false);
    // Takes away the active terrain, which is what makes the cave's build fail. The meadow's mesh
    // is still loaded at this point, as disabling a surface does not drop it.
    find("/Ground")->setActive(false);
    LogCapture logs;
    ASSERT_EQ(navigation_test::loadText(world, R"({"objects": [
        {"name": "Cave", "components": [{"type": "NavMeshSurface"}],
         "children": [{"name": "Bat", "components": [{"type": "NavMeshAgent"}]}]}]})"),
              "");
    step();
    EXPECT_FALSE(navigation.hasMesh());
    EXPECT_EQ(
        logs.countContaining("NavMeshSurface /Cave: navmesh not built: there is no active Terrain"),
        1);
    NavMeshAgent& bat = agent("/Cave/Bat");
    // Repeats the refused calls over several frames to show that the agent's complaint is logged
    // once, not per call or per frame.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(bat.setDestination({1, 0, 1}));
        EXPECT_FALSE(bat.warp({1, 0, 1}));
        EXPECT_EQ(bat.remainingDistance(), NavigationWorld::kNoPath);
        step();
    }
    EXPECT_EQ(logs.countContaining("NavMeshAgent /Cave/Bat"), 1) << "one line per agent";
    // One line from the surface and one from the agent, with nothing else mentioning navigation.
    EXPECT_EQ(logs.countContaining("Nav"), 2);
}

// Uses no fixture, because MeadowTest makes a navigation world current for its whole lifetime.
TEST(NavigationWithoutWorldTest, AgentsAreHarmlessNoOps) {
    // Also confirms that scopes from earlier tests in the process have left nothing current.
    ASSERT_EQ(navigationWorld(), nullptr);
    World world;
    attachNavigation(world);
    LogCapture logs;
    ASSERT_EQ(navigation_test::loadFixture(world, "meadow.json"), "");
    NavMeshAgent& wolf = *world.findByPath("/Levels/Meadow/Wolf")->getComponent<NavMeshAgent>();
    const Vec3 placed = wolf.object().position();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(wolf.setDestination({8, 0, 0}));
        EXPECT_EQ(wolf.remainingDistance(), NavigationWorld::kNoPath);
        EXPECT_EQ(wolf.pathState(), NavPathState::None);
        EXPECT_FALSE(wolf.isOnMesh());
        EXPECT_EQ(wolf.velocity(), Vec3(0));
        world.step(1.0 / 60.0);
    }
    EXPECT_EQ(wolf.object().position(), placed);
    EXPECT_EQ(logs.countContaining("NavMeshSurface /Levels/Meadow: navmesh not built"), 1);
    EXPECT_EQ(logs.countContaining("NavMeshAgent /Levels/Meadow/Wolf: no navigation world"), 1);

    // A world made current later takes the agents and builds the level's mesh.
    DetourNavigation navigation;
    // The scene is not loaded again: the next step alone must find the new world, build the mesh
    // and place the agents that were idle until now.
    NavigationScope scope(navigation);
    world.step(1.0 / 60.0);
    EXPECT_TRUE(navigation.hasMesh());
    EXPECT_TRUE(wolf.setDestination({8, 0, 0}));
}

}  // namespace
}  // namespace tp
