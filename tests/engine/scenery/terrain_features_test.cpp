// Landscape features of the Terrain: channels (rivers, valleys, ravines) cut into the hills and
// plateaus (cliffs) raised from them, with bad entries reported by the loader or left out.
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/terrain.h"
#include "tests/engine/physics/physics_scene.h"

namespace tp {
namespace {

// Splices extra in right after the baseHeight value, so it must be empty or start with a comma. 65
// samples with a spacing of 1 from -32 end at +32, so the ground spans -32..32 on both axes and
// lies at height 5 where no feature touches it.
std::string flatTerrain(const std::string& extra) {
    return R"({"objects": [{"name": "Ground", "components": [{"type": "Terrain", "fields": {
        "width": 65, "depth": 65, "spacing": 1, "origin": [-32, 0, -32], "baseHeight": 5)" +
           extra + "}}]}]}";
}

class TerrainFeaturesTest : public physics_test::PhysicsSceneTest {
  protected:
    // Uses EXPECT because ASSERT needs a function that returns void. A failed load therefore
    // carries on and may return nullptr, which is why the callers assert on the pointer before
    // they sample.
    Terrain* load(const std::string& extra) {
        const std::string error = physics_test::loadSceneText(world, flatTerrain(extra));
        EXPECT_EQ(error, "");
        SceneObject* ground = find("/Ground");
        return ground != nullptr ? ground->getComponent<Terrain>() : nullptr;
    }
    float heightAt(const Terrain& t, float x, float z) { return t.sampleHeight({x, 0, z}); }
};

TEST_F(TerrainFeaturesTest, ChannelSinksTheGroundAlongItsLineAndLeavesTheBanks) {
    Terrain* t = load(R"(, "channels": [{"points": [[-30, 0], [0, 0], [30, 10]],
                                          "width": 8, "depth": 3}])");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(heightAt(*t, -20, 0), 2.0f);     // on the line: full depth
    // Width 8 reaches 4 to each side of the line and the flat bed takes the inner 2 of that, so
    // 1.5 still has the full depth: 5 - 3 = 2.
    EXPECT_FLOAT_EQ(heightAt(*t, -20, 1.5f), 2.0f);  // within the middle half
    EXPECT_FLOAT_EQ(heightAt(*t, -20, 4), 5.0f);     // at the bank
    EXPECT_FLOAT_EQ(heightAt(*t, -20, 12), 5.0f);    // far away
    // 3 lies between the edge of the bed at 2 and the bank at 4. Only the bounds are checked, so
    // the test doesn't fix the shape of the slope.
    const float slope = heightAt(*t, -20, 3);
    EXPECT_GT(slope, 2.0f);
    EXPECT_LT(slope, 5.0f);
    // The bend follows the second segment.
    EXPECT_FLOAT_EQ(heightAt(*t, 15, 5), 2.0f);
}

TEST_F(TerrainFeaturesTest, PlateauRaisesADiskWithASteepEdge) {
    Terrain* t = load(R"(, "plateaus": [{"center": [0, 0], "radius": 10, "height": 6,
                                          "edge": 1}])");
    ASSERT_NE(t, nullptr);
    EXPECT_FLOAT_EQ(heightAt(*t, 0, 0), 11.0f);
    // The radius measures the flat top and the edge is added outside it: full height 5 + 6 = 11 at
    // distance 10, plain ground again at 10 + 1 = 11.
    EXPECT_FLOAT_EQ(heightAt(*t, 10, 0), 11.0f);
    EXPECT_FLOAT_EQ(heightAt(*t, 11, 0), 5.0f);
    EXPECT_FLOAT_EQ(heightAt(*t, 20, 20), 5.0f);
}

TEST_F(TerrainFeaturesTest, ARampClimbsOverAChannel) {
    Terrain* t = load(R"(, "channels": [{"points": [[0, -30], [0, 30]], "width": 8, "depth": 3}],
                           "ramps": [{"from": [-10, 5, 0], "to": [10, 5, 0], "width": 4}])");
    ASSERT_NE(t, nullptr);
    // The ramp runs level at height 5 across a bed at 2, so a result of 5 means the ramp wins over
    // the channel where they cross. Its width of 4 reaches only to z = 2 on either side, which
    // leaves the bed open at z = 20.
    EXPECT_FLOAT_EQ(heightAt(*t, 0, 0), 5.0f);   // the bridge
    EXPECT_FLOAT_EQ(heightAt(*t, 0, 20), 2.0f);  // the river beside it
}

struct BadFeature {
    const char* what;
    const char* extra;
    const char* errorPart;  // "" = loads, the entry is left out
};

class BadFeatureTest : public TerrainFeaturesTest,
                       public ::testing::WithParamInterface<BadFeature> {};

TEST_P(BadFeatureTest, IsReportedWithItsPathOrLeftOut) {
    const BadFeature& c = GetParam();
    // Loads directly instead of through load(), which would count the expected error as a failure.
    const std::string error = physics_test::loadSceneText(world, flatTerrain(c.extra));
    // Wrapped in a string because comparing two const char* with == would compare addresses.
    if (std::string(c.errorPart).empty()) {
        ASSERT_EQ(error, "") << c.what;
        const Terrain* t = find("/Ground")->getComponent<Terrain>();
        // The origin lies on the left-out channel and in the middle of the left-out plateau, so
        // either one would show here if it were applied; the plateau would give 7.
        EXPECT_FLOAT_EQ(t->sampleHeight({0, 0, 0}), 5.0f) << c.what;
    } else {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFeatureTest,
    ::testing::Values(
        BadFeature{"one point", R"(, "channels": [{"points": [[0, 0]]}])", "channels/0/points"},
        BadFeature{"unknown key", R"(, "channels": [{"points": [[0,0],[1,1]], "deep": 2}])",
                   "channels/0/deep: unknown key"},
        BadFeature{"plateau without height", R"(, "plateaus": [{"center": [0,0], "radius": 3}])",
                   "fields/plateaus/0: expected"},
        BadFeature{"zero-width channel",
                   R"(, "channels": [{"points": [[-9,0],[9,0]], "width": 0}])", ""},
        BadFeature{"zero edge", R"(, "plateaus": [{"center": [0,0], "radius": 3, "height": 2,
                                                   "edge": 0}])",
                   ""}));

}  // namespace
}  // namespace tp
