// NavMeshAgent in a loaded level: it walks its path around obstacles and halts short of the
// destination, reports path distances (infinite for what it cannot reach), stands still when
// stopped, disabled or paused, and shares the object's pose with game code.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/type_builder.h"
#include "tests/engine/navigation/navigation_scene.h"

namespace tp {
namespace {

using navigation_test::horizontalDistance;

class NavMeshAgentTest : public navigation_test::MeadowTest {};

TEST_F(NavMeshAgentTest, WalksAroundTheWallAndStopsWithinStoppingDistance) {
    loadMeadow();
    NavMeshAgent& agent = wolf();
    SceneObject& object = agent.object();
    const Vec3 start = object.position();
    const Vec3 target(8, 0, 0);
    ASSERT_TRUE(agent.setDestination(target));
    EXPECT_EQ(agent.destination(), target);
    EXPECT_EQ(agent.pathState(), NavPathState::Complete);

    // The straight line runs through the wall; the path goes round one of its ends (z = +-8).
    const float straight = horizontalDistance(start, target);
    const float aroundTheEnd = 2 * std::hypot(8.0f, 8.5f);
    EXPECT_GT(agent.remainingDistance(), straight + 4);
    EXPECT_NEAR(agent.remainingDistance(), aroundTheEnd, 2.0f);

    walk(agent, 20);
    EXPECT_EQ(agent.pathState(), NavPathState::Complete);
    EXPECT_LE(agent.remainingDistance(), 1.05f);
    EXPECT_LE(horizontalDistance(object.position(), target), 1.3f);
    EXPECT_GT(object.position().x, 0.5f) << "crossed to the far side of the wall";
    // The object stands on the terrain itself, not on the mesh a few centimetres above it.
    const Terrain* ground = Terrain::active();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(object.position().y, ground->sampleHeight(object.position()));
}

TEST_F(NavMeshAgentTest, WhatCannotBeReachedIsInfinitelyFar) {
    loadMeadow();
    NavMeshAgent& agent = wolf();
    struct Case {
        const char* what;
        Vec3 target;
        bool accepted;
        NavPathState state;
    };
    const Case cases[] = {
        // Rejected: no mesh lies near, and the agent keeps what it had (nothing yet).
        {"far off the terrain", {100, 0, 100}, false, NavPathState::None},
        // Ringed by water: a partial path ends on the shore, which must not read as near.
        {"the island in the pond", {12, 0, 12}, true, NavPathState::Partial},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(agent.setDestination(c.target), c.accepted) << c.what;
        EXPECT_EQ(agent.pathState(), c.state) << c.what;
        EXPECT_EQ(agent.remainingDistance(), NavigationWorld::kNoPath) << c.what;
        EXPECT_FALSE(agent.remainingDistance() < 50) << c.what;
    }

    // Heading for the shore, the wolf never sets foot on the island.
    ASSERT_TRUE(agent.setDestination({12, 0, 12}));
    step(60 * 12);
    EXPECT_GT(horizontalDistance(agent.object().position(), {12, 0, 12}), 2.5f);
    EXPECT_EQ(agent.remainingDistance(), NavigationWorld::kNoPath);

    // A target inside the wall is replaced by the nearest ground beside it, which is reachable.
    ASSERT_TRUE(agent.setDestination({0, 0, 2}));
    // Leaving a partial path, the new one is searched at the next navigation update.
    step();
    EXPECT_EQ(agent.pathState(), NavPathState::Complete);
    EXPECT_LT(agent.remainingDistance(), 50);
}

// What holds an agent in place: being stopped, being disabled, a paused game.
TEST_F(NavMeshAgentTest, StoppedDisabledAndPausedAgentsStandStill) {
    struct Case {
        const char* what;
        void (*hold)(World&, NavMeshAgent&);
        void (*release)(World&, NavMeshAgent&);
    };
    const Case cases[] = {
        {"stopped", [](World&, NavMeshAgent& a) { a.setStopped(true); },
         [](World&, NavMeshAgent& a) { a.setStopped(false); }},
        {"disabled", [](World&, NavMeshAgent& a) { a.setEnabled(false); },
         [](World&, NavMeshAgent& a) { a.setEnabled(true); }},
        {"time scale 0", [](World& w, NavMeshAgent&) { w.setTimeScale(0); },
         [](World& w, NavMeshAgent&) { w.setTimeScale(1); }},
    };
    loadMeadow();
    NavMeshAgent& agent = wolf();
    const Vec3 home = agent.object().position();
    for (const Case& c : cases) {
        ASSERT_TRUE(agent.warp(home)) << c.what;
        ASSERT_TRUE(agent.setDestination({-14, 0, 4})) << c.what;
        step(10);
        c.hold(world, agent);
        const Vec3 held = agent.object().position();
        step(60);
        EXPECT_EQ(agent.object().position(), held) << c.what;
        c.release(world, agent);
        if (!agent.setDestination({-14, 0, 4})) ADD_FAILURE() << c.what;
        step(30);
        EXPECT_GT(horizontalDistance(agent.object().position(), held), 0.5f) << c.what;
    }

    // Held in these ways the agent still knows how far it has to go, except when disabled.
    agent.setStopped(true);
    EXPECT_TRUE(agent.isStopped());
    EXPECT_LT(agent.remainingDistance(), 50);
    agent.setStopped(false);
    agent.setEnabled(false);
    EXPECT_EQ(agent.remainingDistance(), NavigationWorld::kNoPath);
    EXPECT_FALSE(agent.setDestination({-14, 0, 4}));
}

TEST_F(NavMeshAgentTest, AnAgentDisabledInSceneDataWaitsUntilEnabled) {
    loadMeadow();
    NavMeshAgent& agent = companion();
    ASSERT_FALSE(agent.enabled());
    const Vec3 placed = agent.object().position();
    EXPECT_FALSE(agent.setDestination({-14, 0, 5}));
    EXPECT_EQ(agent.remainingDistance(), NavigationWorld::kNoPath);
    EXPECT_EQ(agent.pathState(), NavPathState::None);
    step(60);
    EXPECT_EQ(agent.object().position(), placed);

    agent.setEnabled(true);
    EXPECT_TRUE(agent.isOnMesh());
    ASSERT_TRUE(agent.setDestination({-14, 0, 5}));
    walk(agent, 10);
    EXPECT_LE(horizontalDistance(agent.object().position(), {-14, 0, 5}), 0.3f);
}

// Aims its object at a fixed bearing every update, as a companion looking at the player does.
class Aim : public Component {
  public:
    static void describe(TypeBuilder<Aim>&) {}
    Quat facing = glm::angleAxis(glm::radians(30.0f), kUp);

  protected:
    void update() override { object().setRotation(facing); }
};

TEST_F(NavMeshAgentTest, TheAgentTurnsItsObjectUnlessGameCodeTurnsIt) {
    loadMeadow();
    NavMeshAgent& agent = wolf();
    SceneObject& object = agent.object();
    // Placed facing +x in the scene; standing, it keeps that.
    step(30);
    EXPECT_GT(object.forward().x, 0.99f);

    // Walking toward -x it comes to face -x.
    ASSERT_TRUE(agent.setDestination({-15, 0, 0}));
    walk(agent, 6);
    EXPECT_LT(object.forward().x, -0.9f);

    // While a component aims the object, its aim stands after the agent moves.
    types().add<Aim>("NavigationTestAim");
    Aim* aim = object.addComponent<Aim>();
    ASSERT_TRUE(agent.setDestination({-10, 0, -4}));
    for (int i = 0; i < 30; ++i) {
        step();
        ASSERT_EQ(object.rotation(), aim->facing) << "frame " << i;
    }
    EXPECT_GT(glm::length(agent.velocity()), 0.5f);
}

TEST_F(NavMeshAgentTest, GameCodeMovesTheAgentByMovingItsObjectOrByWarping) {
    loadMeadow();
    NavMeshAgent& agent = wolf();
    SceneObject& object = agent.object();
    const Terrain& ground = *Terrain::active();

    object.setPosition({-12, 5, -4});
    step();
    EXPECT_LT(horizontalDistance(object.position(), {-12, 0, -4}), 0.05f);
    EXPECT_EQ(object.position().y, ground.sampleHeight(object.position()));
    EXPECT_LT(horizontalDistance(navigation.agentPosition(agent.agentId()), {-12, 0, -4}), 0.05f);

    ASSERT_TRUE(agent.warp({-6, 0, -6}));
    EXPECT_LT(horizontalDistance(object.position(), {-6, 0, -6}), 0.05f);
    EXPECT_EQ(object.position().y, ground.sampleHeight(object.position()));
    // Off the mesh: nothing moves.
    EXPECT_FALSE(agent.warp({100, 0, 100}));
    EXPECT_LT(horizontalDistance(object.position(), {-6, 0, -6}), 0.05f);
}

}  // namespace
}  // namespace tp
