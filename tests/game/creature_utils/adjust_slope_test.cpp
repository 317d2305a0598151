// Ground alignment: bodies over a 20 degree slope (a box turned 20 degrees about -z, so its top
// faces (sin 20, cos 20, 0)), over flat ground, over nothing and over a shelf on another layer.
// Bullet's ray normals on a box are a few hundredths of a degree off the face's true normal, so
// the alignment itself is checked against the normal the ray reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/physics/physics_queries.h"
#include "game/creatures/adjust_slope.h"
#include "tests/game/creature_utils/creature_world.h"

namespace tp {
namespace {

using creature_test::CreatureWorld;

const Vec3 kSlopeNormal{std::sin(glm::radians(20.0f)), std::cos(glm::radians(20.0f)), 0.0f};

float degreesBetween(const Vec3& a, const Vec3& b) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

// 1 - |dot| of two rotations: 0 for the same rotation.
float rotationGap(const Quat& a, const Quat& b) {
    return 1.0f - std::abs(glm::dot(a, b));
}

class AdjustSlopeTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(game.load("slope.json"), ""); }
    Quat rotationOf(const char* path) const { return game.at(path)->rotation(); }
    // The normal the body's ground probe sees (its default probe: straight down, 100 m).
    Vec3 groundNormal(const char* path) const {
        const auto hit = raycast(game.at(path)->position(), -kUp, 100, 1u << 0);
        EXPECT_TRUE(hit.has_value()) << path;
        return hit ? hit->normal : kUp;
    }

    CreatureWorld game;
};

TEST_F(AdjustSlopeTest, AnUprightBodyTurns20DegreesAboutMinusZ) {
    game.frames();
    ASSERT_LT(degreesBetween(groundNormal("/Upright"), kSlopeNormal), 0.2f);
    // From the identity the result is exactly the from-to rotation onto the normal.
    const Vec3 n = groundNormal("/Upright");
    const Quat expected =
        glm::angleAxis(std::acos(glm::dot(kUp, n)), glm::normalize(glm::cross(kUp, n)));
    EXPECT_LT(rotationGap(rotationOf("/Upright"), expected), 1e-6f);
    EXPECT_LT(degreesBetween(game.at("/Upright")->up(), groundNormal("/Upright")), 0.01f);
    const Vec3 axis = glm::axis(rotationOf("/Upright"));
    EXPECT_LT(glm::distance(axis, Vec3(0, 0, -1)), 0.01f);
    EXPECT_NEAR(glm::degrees(glm::angle(rotationOf("/Upright"))), 20.0f, 0.2f);
    // Applied every frame, it stays put.
    game.frames(30);
    EXPECT_LT(degreesBetween(game.at("/Upright")->up(), groundNormal("/Upright")), 0.01f);
}

TEST_F(AdjustSlopeTest, ABodyTurned90DegreesGetsItsUpOntoTheNormalAndKeepsItsHeading) {
    for (int frames : {1, 30}) {
        game.frames(frames);
        SceneObject* body = game.at("/Turned");
        EXPECT_LT(degreesBetween(body->up(), groundNormal("/Turned")), 0.5f) << frames;
        const Vec3 f = body->forward();
        EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), 90.0f, 2.0f) << frames;
        EXPECT_NEAR(glm::length(body->rotation()), 1.0f, 1e-5f);
    }
}

TEST_F(AdjustSlopeTest, FlatGroundAndNoGroundLeaveTheRotationExactlyAsItWas) {
    const Quat flat = rotationOf("/OnFlat");
    const Quat nothing = rotationOf("/OverNothing");
    const Quat high = rotationOf("/HighUp");  // the slope is 60 m below, beyond its 20 m ray
    game.frames(5);
    EXPECT_EQ(rotationOf("/OnFlat"), flat);
    EXPECT_EQ(rotationOf("/OverNothing"), nothing);
    EXPECT_EQ(rotationOf("/HighUp"), high);
}

TEST_F(AdjustSlopeTest, OnlyTheDefaultLayerCounts) {
    // The shelf on layer 8 lies between the body and the slope: the ray goes through it.
    game.frames();
    EXPECT_LT(degreesBetween(game.at("/UnderShelf")->up(), kSlopeNormal), 0.2f);

    // The same flat shelf on the default layer holds the body level.
    game.at("/UnderShelf")->setRotation(Quat(1, 0, 0, 0));
    game.at("/Shelf")->setLayer(0);
    game.frames();
    EXPECT_EQ(rotationOf("/UnderShelf"), Quat(1, 0, 0, 0));
    EXPECT_EQ(layerNumber("Default"), 0);
}

}  // namespace
}  // namespace tp
