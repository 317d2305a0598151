// The companion following the wolf over a flat meadow with the real navigation mesh: its agent
// starts half a second in, the destination and the animation are refreshed on every fifth
// frame, and an inactive wolf leaves the companion on its last course.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "game/creatures/player_companion.h"
#include "tests/game/creature_utils/creature_world.h"

namespace tp {
namespace {

using creature_test::CreatureWorld;

class CompanionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(game.load("companion.json"), "");
        wolf = game.at("/Level/Wolf");
        companion = game.component<PlayerCompanion>("/Level/Companion");
        agent = game.component<NavMeshAgent>("/Level/Companion");
        animator = game.component<Animator>("/Level/Companion");
        ASSERT_TRUE(wolf && companion && agent && animator);
    }
    // How often the companion entered the state.
    int statesEntered(std::string_view state) const {
        int n = 0;
        for (const TraceEvent& e : game.trace.named("animator_state"))
            if (e.text("path") == "/Level/Companion" && e.text("state") == state) ++n;
        return n;
    }

    CreatureWorld game;
    SceneObject* wolf = nullptr;
    PlayerCompanion* companion = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
};

TEST_F(CompanionTest, TheAgentIsSwitchedOnHalfASecondIn) {
    game.frames();
    EXPECT_FALSE(agent->updateUpAxis());
    EXPECT_FALSE(agent->enabled());
    game.seconds(0.45);
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(statesEntered("Run") + statesEntered("Idle"), 1);  // only the default state
    game.seconds(0.1);
    EXPECT_TRUE(agent->enabled());
}

TEST_F(CompanionTest, IdleNearTheWolfAndRunningWithinFiveFramesOfItMovingAway) {
    game.seconds(0.6);
    EXPECT_EQ(animator->currentState(), "Idle");

    wolf->setPosition({15, 0, 0});
    int framesToRun = 0;
    while (animator->currentState() != "Run" && framesToRun < 10) {
        game.frames();
        ++framesToRun;
    }
    EXPECT_EQ(animator->currentState(), "Run");
    EXPECT_LE(framesToRun, 5);
    EXPECT_NEAR(agent->destination().x, 15.0f, 0.1f);

    // It catches up and stands again.
    game.seconds(6);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_LT(glm::distance(game.at("/Level/Companion")->position(), wolf->position()), 3.5f);
}

TEST_F(CompanionTest, DestinationAndStateAreRefreshedOnEveryFifthFrameOnly) {
    game.seconds(0.6);
    const int before = statesEntered("Idle");
    const int countBefore = companion->frameCount();
    game.frames(50);
    EXPECT_EQ(companion->frameCount() - countBefore, 50);
    // The state is played again every fifth frame even though it is already playing.
    EXPECT_EQ(statesEntered("Idle") - before, 10);

    // A wolf that moves just after a refresh is followed at the next one, four frames on.
    while (companion->frameCount() % 5 != 0)
        game.frames();
    const Vec3 old = agent->destination();
    wolf->setPosition({-12, 0, 6});
    game.frames(4);
    EXPECT_EQ(agent->destination(), old);
    game.frames();
    EXPECT_NEAR(agent->destination().x, -12.0f, 0.1f);
    EXPECT_NEAR(agent->destination().z, 6.0f, 0.1f);
}

TEST_F(CompanionTest, AnInactiveWolfLeavesTheCompanionOnItsLastCourse) {
    game.seconds(0.6);
    wolf->setPosition({15, 0, 0});
    game.frames(5);
    ASSERT_EQ(animator->currentState(), "Run");
    wolf->setActive(false);
    wolf->setPosition({-15, 0, -15});
    const int runs = statesEntered("Run");
    game.seconds(1);
    EXPECT_NEAR(agent->destination().x, 15.0f, 0.1f);
    EXPECT_NEAR(agent->destination().z, 0.0f, 0.1f);
    EXPECT_EQ(animator->currentState(), "Run");
    EXPECT_EQ(statesEntered("Run"), runs);  // nothing played while the wolf is away
    EXPECT_GT(game.at("/Level/Companion")->position().x, 3.0f);  // still walking toward 15

    wolf->setActive(true);
    game.frames(5);
    EXPECT_NEAR(agent->destination().x, -15.0f, 0.1f);
}

}  // namespace
}  // namespace tp
