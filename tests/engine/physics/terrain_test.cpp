// The Terrain component: generated heights that agree with the physics world's surface, are
// the same on every run, honour ramps, and hand the physics terrain on as terrains come and go.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/terrain.h"
#include "tests/engine/physics/case_name.h"
#include "tests/engine/physics/physics_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

// The fields text is spliced in unchanged, so it must be a complete JSON object, "{}" at the
// least. The object is named Ground because load and heightsOf look it up by that path.
std::string terrainScene(const std::string& fields) {
    return R"({"objects": [{"name": "Ground", "components": [{"type": "Terrain", "fields": )" +
           fields + "}]}]}";
}

class TerrainTest : public physics_test::PhysicsSceneTest {
  protected:
    // A load error is recorded without ending the test, and null comes back when there is no
    // Ground or no Terrain on it. A caller that wants to stop there asserts on the result.
    Terrain* load(const std::string& fields) {
        const std::string error = physics_test::loadSceneText(world, terrainScene(fields));
        EXPECT_EQ(error, "");
        SceneObject* ground = find("/Ground");
        return ground != nullptr ? ground->getComponent<Terrain>() : nullptr;
    }
};

// The heights a terrain with these fields gets in a world of its own (no physics world).
std::vector<float> heightsOf(const std::string& fields) {
    // This world dies on return, so the heights are handed back by value rather than as a
    // reference into the terrain.
    World world;
    EXPECT_EQ(physics_test::loadSceneText(world, terrainScene(fields)), "");
    return world.findByPath("/Ground")->getComponent<Terrain>()->heights();
}

struct TerrainCase {
    const char* what;
    std::string fields;
};

class TerrainSurfaceTest : public TerrainTest, public ::testing::WithParamInterface<TerrainCase> {};

TEST_P(TerrainSurfaceTest, SampledHeightsAgreeWithThePhysicsSurfaceAndRepeat) {
    const TerrainCase& c = GetParam();
    Terrain* terrain = load(c.fields);
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(Terrain::active(), terrain);
    // Compared bit for bit: the same fields generated in a second world, without physics attached,
    // must give identical floats.
    EXPECT_EQ(terrain->heights(), heightsOf(c.fields)) << c.what;

    const Vec3 o = terrain->origin();
    // N samples span N - 1 cells: 65 samples at 0.75 m cover 48 m, not 48.75.
    const float sizeX = (terrain->width() - 1) * terrain->spacing();
    const float sizeZ = (terrain->depth() - 1) * terrain->spacing();
    // Points on samples, on cell edges and inside both triangles of cells.
    for (int i = 0; i <= 40; ++i) {
        for (int j = 0; j <= 40; ++j) {
            // The nudges are 0, 0.137 or 0.274 of a cell in x and 0 or 0.291 in z, so the points
            // fall on either side of a cell's diagonal as well as on its edges.
            const float x = o.x + sizeX * i / 40.0f + (i % 3) * 0.137f * terrain->spacing();
            const float z = o.z + sizeZ * j / 40.0f + (j % 2) * 0.291f * terrain->spacing();
            const auto physicsHeight = physics.terrainHeight(x, z);
            // At i = 40 the remainder is 1, so that whole column lies 0.137 of a cell beyond the
            // last sample, where the physics terrain has no height to compare.
            if (!physicsHeight) continue;  // nudged past the far edge
            // The 99 is far from any surface here, so a sampleHeight that let the point's own y
            // count would show up as a mismatch.
            ASSERT_NEAR(terrain->sampleHeight(Vec3(x, 99, z)), *physicsHeight, 1e-4f)
                << c.what << " at " << x << ", " << z;
        }
    }
    // Off the terrain sampleHeight still answers, with one value for every side: a point 1 m
    // before the near x edge and one 5 m past the far corner must agree.
    const float outside = terrain->sampleHeight(Vec3(o.x - 1, 0, o.z + 1));
    EXPECT_EQ(outside, terrain->sampleHeight(Vec3(o.x + sizeX + 5, 0, o.z + sizeZ + 5)));
    // The optional must hold a value to equal a float, so this also shows that terrainHeightAt
    // answers off the terrain, where physics.terrainHeight gives nothing.
    EXPECT_EQ(terrainHeightAt(o.x - 1, o.z + 1), outside);
}

// The second case has unequal width and depth, a spacing other than 1 and an origin away from
// zero, so swapped axes or a mix-up of local and world coordinates cannot cancel out.
INSTANTIATE_TEST_SUITE_P(
    Fields, TerrainSurfaceTest,
    ::testing::Values(TerrainCase{"flat by default", "{}"},
                      TerrainCase{
                          "hills away from the origin",
                          R"({"width": 65, "depth": 49, "spacing": 0.75, "origin": [-20, 2, 5],
                        "baseHeight": 1, "hillHeight": 4, "hillScale": 12, "seed": 3})"},
                      TerrainCase{"a ramp over hills",
                                  R"({"width": 41, "depth": 41, "hillHeight": 2, "hillScale": 10,
                        "ramps": [{"from": [5, 0, 20], "to": [35, 6, 20], "width": 4}]})"}),
    physics_test::CaseName());

// Left open after the seed key: a user appends the number and the closing brace, as in kHills +
// "3}".
const std::string kHills =
    R"({"width": 65, "depth": 49, "spacing": 0.75, "origin": [-20, 2, 5], "baseHeight": 1,
        "hillHeight": 4, "hillScale": 12, "seed": )";

TEST_F(TerrainTest, FlatTerrainIsItsBaseHeightEverywhere) {
    Terrain* terrain = load(R"({"origin": [0, 2, 0], "baseHeight": 1.5})");
    EXPECT_EQ(terrain->width(), 129);
    EXPECT_EQ(terrain->depth(), 129);
    for (float h : terrain->heights())
        ASSERT_EQ(h, 1.5f);
    // Samples are world heights: origin y 2 plus base height 1.5 gives 3.5, while heights() holds
    // the 1.5 without the origin.
    EXPECT_EQ(terrain->sampleHeight(Vec3(64.3f, 0, 10.9f)), 3.5f);
    EXPECT_EQ(terrain->sampleHeight(Vec3(-500, 0, 0)), 3.5f);
}

TEST_F(TerrainTest, EachSeedHasItsOwnHillsWithinTheirRange) {
    const std::vector<float> a = heightsOf(kHills + "3}");
    const std::vector<float> b = heightsOf(kHills + "4}");
    ASSERT_EQ(a.size(), 65u * 49u);
    int differing = 0;
    float lowest = a[0];
    float highest = a[0];
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 0.01f) ++differing;
        lowest = std::min(lowest, a[i]);
        highest = std::max(highest, a[i]);
    }
    // Two sets of hills may cross here and there, so not every sample has to differ: of 3185, more
    // than 2388 must be over 1 cm apart.
    EXPECT_GT(differing, static_cast<int>(a.size()) * 3 / 4);
    // The range is baseHeight to baseHeight + hillHeight, 1 to 5; the origin's y of 2 plays no
    // part in heights().
    EXPECT_GE(lowest, 1.0f);
    EXPECT_LE(highest, 5.0f);
    EXPECT_GT(highest - lowest, 1.0f);  // real hills, not a ripple
}

TEST_F(TerrainTest, HeightsAreTheSameOnEveryMachine) {
    // Fixed figures: any change to the noise or the hashing shows up here.
    Terrain* terrain = load(kHills + "3}");
    const std::vector<float>& h = terrain->heights();
    // These are the values just generated; golden holds the fixed ones. Rows run along x, 65
    // samples each: index 65 starts the second row, 1000 is row 15, column 25, and 3184 is the
    // last sample.
    const std::vector<float> expected = {h[0], h[1], h[65], h[1000], h[3184]};
    const std::vector<float> golden = {1.36909866f, 1.39644682f, 1.37671351f, 3.8097353f,
                                       1.63551223f};
    ASSERT_EQ(expected.size(), golden.size());
    // Nine significant digits identify a float exactly, so a failure prints figures that can be
    // compared in full.
    for (std::size_t i = 0; i < golden.size(); ++i)
        EXPECT_FLOAT_EQ(expected[i], golden[i]) << i << ": " << std::setprecision(9) << expected[i];
}

TEST_F(TerrainTest, ARampRisesEvenlyAndBlendsIntoTheHills) {
    // Left without its closing brace so that the same hills can be loaded with ramps appended or
    // closed as they are.
    const std::string hills = R"({"width": 41, "depth": 41, "hillHeight": 2, "hillScale": 10)";
    Terrain* ramped = load(hills + R"(, "ramps": [{"from": [5, 0, 20], "to": [35, 6, 20]}]})");
    const std::vector<float> natural = heightsOf(hills + "}");
    for (int x = 5; x <= 35; ++x) {
        // The ramp climbs 6 m over 30 m, or 0.2 m per metre: at x = 20 the height is 6 * 15 / 30 =
        // 3.
        const float along = 6.0f * (x - 5) / 30.0f;
        ASSERT_NEAR(ramped->sampleHeight(Vec3(x, 0, 20)), along, 1e-4f) << x;
        // The half-metre sample below would be at 35.5, past the ramp's end, where the ground
        // stays at 6 and the slope formula no longer holds.
        if (x == 35) break;
        // z = 21.5 is interpolated between the rows at 21 and 22, both within 2 m of the centre
        // line at 20, so no blended sample enters the result.
        ASSERT_NEAR(ramped->sampleHeight(Vec3(x + 0.5f, 0, 21.5f)), 6.0f * (x - 4.5f) / 30.0f,
                    1e-3f)
            << x;  // still on the 4 m strip
    }
    // Beyond the strip (2 m) and its blend (2 m) the hills are untouched.
    for (int x = 0; x <= 40; ++x) {
        // The nearest rows, 15 and 25, are 5 m from the centre line and the ramp's reach ends at 4
        // m, so exact equality can be asked for.
        for (int z : {0, 10, 15, 25, 30, 40}) {
            const std::size_t i = static_cast<std::size_t>(z) * 41 + x;
            ASSERT_EQ(ramped->heights()[i], natural[i]) << x << ", " << z;
        }
    }
    // Past the high end the ground keeps the ramp's top height while the blend lasts.
    EXPECT_NEAR(ramped->sampleHeight(Vec3(36, 0, 20)), 6.0f, 1e-4f);
}

TEST_F(TerrainTest, UnusableFieldsAreLoggedAndReplaced) {
    // Capturing has to begin before the load, which is when the warnings are written.
    auto warnings = test::LogCapture::only(LogLevel::Warning);
    Terrain* terrain = load(R"({"width": 1, "depth": 5000, "spacing": -1, "hillScale": 0,
                                "hillHeight": 1,
                                "ramps": [{"from": [0, 0, 0], "to": [1, 1, 1], "width": 0}]})");
    EXPECT_EQ(terrain->width(), 2);
    EXPECT_EQ(terrain->depth(), 2049);
    EXPECT_EQ(terrain->spacing(), 1.0f);
    EXPECT_EQ(terrain->heights().size(), 2u * 2049u);
    // One warning for each bad value: width, depth, spacing, hillScale and the ramp's width.
    EXPECT_EQ(warnings.lines().size(), 5u);
    // The replaced grid is 1 m by 2048 m, so this point lies inside it only if physics received
    // the corrected sizes too.
    EXPECT_TRUE(physics.terrainHeight(0.5f, 2000).has_value());
}

TEST_F(TerrainTest, AMisspelledRampKeyIsASceneError) {
    // Loaded directly because the fixture's load would count the error as a failure; the label
    // passed here heads the message.
    const std::string error = physics_test::loadSceneText(
        world, terrainScene(R"({"ramps": [{"from": [0, 0, 0], "to": [9, 1, 0], "wide": 3}]})"),
        "ramp.json");
    EXPECT_EQ(error,
              "ramp.json: /objects/0/components/0/fields/ramps/0/wide: unknown key; expected "
              "from, to or width");
    EXPECT_EQ(find("/Ground"), nullptr);
}

// Objects are enabled in scene order, so High takes over from Low during the load. Switching High
// off falls back to Low, and switching it on again makes it the latest once more.
TEST_F(TerrainTest, TheTerrainEnabledLastIsThePhysicsTerrain) {
    ASSERT_EQ(physics_test::loadSceneText(world, R"({"objects": [
        {"name": "Low", "components": [{"type": "Terrain", "fields": {"baseHeight": 1}}]},
        {"name": "High", "components": [{"type": "Terrain", "fields": {"baseHeight": 5}}]}]})"),
              "");
    SceneObject* low = find("/Low");
    SceneObject* high = find("/High");
    EXPECT_EQ(Terrain::active(), high->getComponent<Terrain>());
    EXPECT_EQ(physics.terrainHeight(10, 10), 5.0f);

    high->setActive(false);
    EXPECT_EQ(Terrain::active(), low->getComponent<Terrain>());
    EXPECT_EQ(physics.terrainHeight(10, 10), 1.0f);
    high->setActive(true);
    EXPECT_EQ(physics.terrainHeight(10, 10), 5.0f);

    // Low goes while it is not the active terrain, so High's removal afterwards must not fall back
    // to it.
    low->setActive(false);
    high->setActive(false);
    EXPECT_EQ(Terrain::active(), nullptr);
    EXPECT_FALSE(physics.terrainHeight(10, 10).has_value());
    EXPECT_FALSE(terrainHeightAt(10, 10).has_value());
}

}  // namespace
}  // namespace tp
