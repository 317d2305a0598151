// The Forest scatters trees and rocks on the terrain from its seed alone, keeps clearings,
// spacing and dry ground, and gives every tree a collider the world can hit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_queries.h"
#include "engine/physics/terrain.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scenery/forest.h"
#include "tests/engine/physics/physics_scene.h"

namespace tp {
namespace {

// The argument is a complete JSON object with its braces. The ground has gentle hills and a
// channel 10 wide and 4 deep along z = 0, from x = -64 to 64, which serves as the river bed in the
// tests.
std::string forestScene(const std::string& forestFields) {
    return R"({"objects": [
        {"name": "Ground", "components": [{"type": "Terrain", "fields": {
            "width": 129, "depth": 129, "origin": [-64, 0, -64], "hillHeight": 4,
            "hillScale": 30, "seed": 3,
            "channels": [{"points": [[-64, 0], [64, 0]], "width": 10, "depth": 4}]}}]},
        {"name": "Forest", "components": [{"type": "Forest", "fields": )" +
           forestFields + "}]}]}";
}

// Holds copies, not pointers, so a result can still be compared after the world it came from is
// gone.
struct Placed {
    std::string name;
    Vec3 position;
    MeshShape shape;
};

// A world of its own with Bullet attached, so several forests can be grown side by side.
struct Grove {
    // Types and physics are set up here because the scene loaded by grow needs both.
    Grove() {
        MeshRenderer::registerType();
        Forest::registerType();
        attachPhysics(world);
    }
    std::vector<Placed> grow(const std::string& fields) {
        EXPECT_EQ(physics_test::loadSceneText(world, forestScene(fields)), "");
        // The children are read after one frame, so anything planted during loading or in that
        // first frame is included.
        world.step(1.0 / 60.0);
        std::vector<Placed> out;
        for (SceneObject* child : world.findByPath("/Forest")->children()) {
            const auto* look = child->getComponent<MeshRenderer>();
            out.push_back({child->name(), child->position(), look->shape()});
        }
        return out;
    }
    // The order of these three members matters: they are destroyed in reverse, so the world and
    // its colliders go first, then the scope, and the physics object last.
    BulletPhysics physics;
    PhysicsWorldScope scope{physics};
    World world;
};

class ForestTest : public ::testing::Test {
  protected:
    std::vector<Placed> grow(const std::string& fields) { return grove.grow(fields); }
    void step() { grove.world.step(1.0 / 60.0); }
    Grove grove;
};

TEST_F(ForestTest, TheSameSeedGrowsTheSameForestAndAnotherSeedAnother) {
    const std::vector<Placed> first = grow(R"({"seed": 5, "trees": 300, "rocks": 30})");
    std::vector<Placed> again;
    std::vector<Placed> other;
    {
        // Lives only inside this block, so the next grove starts after this one has been torn
        // down, while the fixture's own grove stays alive throughout.
        Grove second;
        again = second.grow(R"({"seed": 5, "trees": 300, "rocks": 30})");
    }
    {
        Grove third;
        other = third.grow(R"({"seed": 6, "trees": 300, "rocks": 30})");
    }
    ASSERT_EQ(first.size(), again.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, again[i].name);
        EXPECT_EQ(first[i].position, again[i].position);
        EXPECT_EQ(first[i].shape, again[i].shape);
    }
    ASSERT_FALSE(other.empty());
    EXPECT_NE(first[0].position, other[0].position);
}

// Asks for far more trees than the rules are likely to leave room for, then checks each placed
// item against the clearing, the lowest allowed ground and every earlier item.
TEST_F(ForestTest, KeepsClearingsSpacingAndTheRiverBedFreeAndStandsOnTheGround) {
    const auto placed = grow(R"({"seed": 1, "trees": 2000, "rocks": 100, "spacing": 3,
        "minGround": -1, "clearings": [{"center": [20, 20], "radius": 12}]})");
    // Guards the loop below, which would pass without checking anything if few or no items had
    // been placed.
    ASSERT_GT(placed.size(), 200u);
    const Terrain* terrain = Terrain::active();
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Vec3 p = placed[i].position;
        // Distances are measured on the ground plane, leaving out height, so two items on a steep
        // slope cannot pass by their difference in y.
        const Vec2 spot{p.x, p.z};
        EXPECT_GE(glm::distance(spot, Vec2{20, 20}), 12.0f) << placed[i].name;
        EXPECT_GE(terrain->sampleHeight(p), -1.0f) << placed[i].name;  // not in the river
        // Rocks are left out of this check, so their height may differ from that of the ground.
        if (placed[i].shape != MeshShape::Rock) {
            EXPECT_FLOAT_EQ(p.y, terrain->sampleHeight(p)) << placed[i].name;
        }
        // Stopping at i compares each pair once and never an item with itself.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(glm::distance(spot, Vec2{placed[j].position.x, placed[j].position.z}), 3.0f);
    }
}

TEST_F(ForestTest, TreesBlockARayAndOutOfRangeCountsAreClamped) {
    const auto placed = grow(R"({"seed": 2, "trees": 25000, "rocks": -4, "spacing": 4})");
    ASSERT_FALSE(placed.empty());
    // The limit of 20000 applies here to everything placed, although 25000 trees were asked for.
    // The negative rock count must not upset the load.
    EXPECT_LE(placed.size(), 20000u);
    // Ends up as the last tree in the list; the pointer stays valid because placed is not changed
    // afterwards.
    const Placed* tree = nullptr;
    for (const Placed& p : placed)
        if (p.shape != MeshShape::Rock) tree = &p;
    ASSERT_NE(tree, nullptr);
    step();
    // A level ray toward the trunk from 5 m away meets it.
    const Vec3 from = tree->position + Vec3{-5.0f, 1.0f, 0.0f};
    // The ray starts 5 to the side and 1 above the tree's base and runs along +x. The trunk's axis
    // is 5 away, so a collider with any thickness is met sooner, which is why the distance must be
    // below 5.
    const auto hit = raycast(from, {1, 0, 0}, 10.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_LT(hit->distance, 5.0f);
}

}  // namespace
}  // namespace tp
