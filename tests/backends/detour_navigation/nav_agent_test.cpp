// Navigation agents driven by the real mesh at a fixed 60 Hz step: arriving within the stopping
// distance, stopping, partial paths, chasing, the flags, and handles that name no agent.
#include <gtest/gtest.h>

#include <vector>

#include "backends/detour_navigation/detour_navigation.h"
#include "tests/backends/detour_navigation/nav_scenes.h"

namespace {

using namespace navtest;
using tp::AgentDesc;
using tp::DetourNavigation;
using tp::NavAgentId;
using tp::NavPathState;
using tp::Vec2;
using tp::Vec3;

// This is the same step as run()'s default dt. The chase test adds it to its own clock once per
// update, so the two values must change together or the target drifts against the world.
constexpr float kDt = 1.f / 60.f;

// At 10 m/s² the agent reaches 4 m/s in 0.4 s and 0.8 m, and brakes over the same distance. The
// time limits and distances in the tests below lean on these two numbers. Fields not set here keep
// the AgentDesc defaults.
AgentDesc walker(float stoppingDistance = 0) {
    AgentDesc d;
    d.speed = 4;
    d.acceleration = 10;
    d.stoppingDistance = stoppingDistance;
    return d;
}

class NavAgents : public ::testing::Test {
  protected:
    // ASSERT_TRUE returns from this helper and not from the calling test, so after a failed build
    // the test body still runs and reports further failures.
    void build(const tp::NavBuildInput& in) {
        input_ = in;
        const tp::NavStatus status = nav_.build(in);
        ASSERT_TRUE(status) << status.error;
    }
    // The level last passed to build(), kept so that tests can read its obstacles and cell sizes
    // when they work out what to expect.
    tp::NavBuildInput input_;
    DetourNavigation nav_;
};

TEST_F(NavAgents, ReachesTheDestinationWithinTheStoppingDistance) {
    build(boxScene());
    // The three rounds share one world. Each agent is removed at the end of its round so that the
    // next one does not have to steer round it.
    for (float stop : {0.f, 1.5f, 4.f}) {
        SCOPED_TRACE(stop);
        const NavAgentId agent = nav_.createAgent(walker(stop), {-10, 0, 0});
        ASSERT_TRUE(nav_.setDestination(agent, {10, 0, 0}));
        EXPECT_EQ(nav_.pathState(agent), NavPathState::Complete);
        const float initial = nav_.remainingDistance(agent);
        EXPECT_NEAR(initial, *nav_.pathDistance({-10, 0, 0}, {10, 0, 0}), 0.05f);

        float previous = initial;
        bool increased = false, enteredBlock = false;
        // The callback runs before each update and returns false once the agent is both within the
        // mark and at rest. run() then gives the frames used; without that it would return the
        // full 1200.
        const int frames = run(nav_, 20, [&] {
            const float now = nav_.remainingDistance(agent);
            // The 1 mm of slack absorbs rounding, so just a real rise in distance counts.
            increased |= now > previous + 1e-3f;
            previous = now;
            // No margin is passed, so this tests the block's true 6 x 6 m footprint and not one
            // widened by the agent's radius.
            enteredBlock |= insideFootprint(nav_.agentPosition(agent), input_.obstacles[0]);
            return now > stop || glm::length(nav_.agentVelocity(agent)) > 0;
        });
        EXPECT_LT(frames, 60 * 10) << "did not arrive and stand within 10 s";
        EXPECT_FALSE(increased) << "remaining distance went up on the way";
        EXPECT_FALSE(enteredBlock);
        EXPECT_LE(nav_.remainingDistance(agent), stop);
        // For a stopping distance of 1.5 the agent must rest between 1.45 and 1.5 m of path from
        // the end. For 0 this lower bound is -0.05.
        EXPECT_GE(nav_.remainingDistance(agent), stop - 0.05f);  // halts at, not short of, the mark
        EXPECT_EQ(nav_.agentVelocity(agent), Vec3(0));
        // With no stopping distance the agent must stand on the target itself. The steering target
        // is compared in 3D, but the requested point just in x and z, because the mesh height may
        // differ slightly from the y asked for.
        if (stop == 0) {
            const Vec3 p = nav_.agentPosition(agent);
            EXPECT_LT(glm::distance(p, nav_.steeringTarget(agent)), 0.02f);
            EXPECT_LT(glm::length(Vec2(p.x - 10, p.z)), 0.02f);
        }
        // It stays put once there.
        const Vec3 there = nav_.agentPosition(agent);
        run(nav_, 1);
        EXPECT_EQ(nav_.agentPosition(agent), there);
        nav_.removeAgent(agent);
    }
}

TEST_F(NavAgents, StoppedAgentStandsButKeepsItsPathDistance) {
    build(wallScene());
    const NavAgentId agent = nav_.createAgent(walker(), {0, 0, -10});
    // Stopping comes before the destination is set, so the agent has no frame in which it could
    // start to move.
    nav_.setStopped(agent, true);
    ASSERT_TRUE(nav_.setDestination(agent, {0, 0, 10}));
    const Vec3 start = nav_.agentPosition(agent);
    // The path distance is known as soon as the destination is set: what a pursuer decides on.
    const float remaining = nav_.remainingDistance(agent);
    EXPECT_GT(remaining, 50.f);
    // The way round the wall's end is about 64 m, so one percent allows roughly 0.6 m.
    EXPECT_NEAR(remaining, *nav_.pathDistance({0, 0, -10}, {0, 0, 10}), 0.01f * remaining);
    run(nav_, 2);
    EXPECT_EQ(nav_.agentPosition(agent), start);
    EXPECT_EQ(nav_.agentVelocity(agent), Vec3(0));
    EXPECT_TRUE(nav_.isStopped(agent));
    EXPECT_FLOAT_EQ(nav_.remainingDistance(agent), remaining);

    // A stopped agent does not give way to others either.
    const NavAgentId other = nav_.createAgent(walker(), {-3, 0, -10});
    // The straight line from x = -3 to x = 3 runs through the stopped agent at x = 0, which forces
    // the other one to walk round it.
    ASSERT_TRUE(nav_.setDestination(other, {3, 0, -10}));
    run(nav_, 3);
    EXPECT_EQ(nav_.agentPosition(agent), start);
    EXPECT_GT(nav_.agentPosition(other).x, 2.f);  // walked round it

    // The destination given while stopped is still held, so no new call is needed. One second
    // covers about 0.8 m while speeding up and 2.4 m at full speed, 3.2 m in all, just over the 3
    // m checked below.
    nav_.setStopped(agent, false);
    run(nav_, 1);
    EXPECT_LT(nav_.remainingDistance(agent), remaining - 3.f);
    EXPECT_GT(glm::length(nav_.agentVelocity(agent)), 3.f);
}

TEST_F(NavAgents, DestinationOffTheMeshBecomesTheNearestPointOnIt) {
    build(boxScene());
    const NavAgentId agent = nav_.createAgent(walker(), {-10, 0, 0});
    // Inside the block: the agent heads for the nearest walkable point beside it.
    ASSERT_TRUE(nav_.setDestination(agent, {-1, 1, 0}));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::Complete);
    const Vec3 target = nav_.steeringTarget(agent);
    // The destination is snapped with the same query extents as nearestPoint(), so the two results
    // must match exactly. From (-1, 1, 0) the nearest side of the block is the one at x = -3, 2 m
    // away.
    EXPECT_EQ(target, *nav_.nearestPoint({-1, 1, 0}, nav_.queryExtents()));
    EXPECT_LT(target.x, -3.f);
    run(nav_, 5);
    EXPECT_LT(glm::distance(nav_.agentPosition(agent), target), 0.05f);

    // High above the ground: snapped down to it.
    ASSERT_TRUE(nav_.setDestination(agent, {-10, 6, 8}));
    EXPECT_NEAR(nav_.steeringTarget(agent).y, 0.f, 0.15f);
    // Far beyond the query extents: refused, and the agent keeps what it had.
    EXPECT_FALSE(nav_.setDestination(agent, {200, 0, 0}));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::Complete);
}

TEST_F(NavAgents, UnreachableIslandMakesTheAgentWaitOnTheNearestShore) {
    build(islandScene());
    const NavAgentId agent = nav_.createAgent(walker(), {-20, 0, 3});
    ASSERT_TRUE(nav_.setDestination(agent, {0, 0, 0}));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::Partial);
    run(nav_, 8);
    const Vec3 p = nav_.agentPosition(agent);
    EXPECT_NEAR(p.x, -10.5f, 0.4f);
    EXPECT_LT(std::abs(p.z), 3.5f);
    EXPECT_EQ(nav_.agentVelocity(agent), Vec3(0));
    // The remaining distance is measured to the end of the partial path on the shore, not to the
    // island, so it falls to about zero while the state stays Partial.
    EXPECT_LT(nav_.remainingDistance(agent), 0.05f);
    // Asking again every frame changes nothing and costs no crash.
    run(nav_, 1, [&] { return nav_.setDestination(agent, {0, 0, 0}); });
    EXPECT_LT(glm::distance(nav_.agentPosition(agent), p), 0.05f);
    EXPECT_EQ(nav_.pathState(agent), NavPathState::Partial);
}

TEST_F(NavAgents, ChasesAMovingTargetAroundTheWall) {
    build(wallScene());
    // The stopping distance of 1.5 m is below the 2 m that counts as caught. With a larger one the
    // chaser could halt before the loop ends.
    const NavAgentId chaser = nav_.createAgent(walker(1.5f), {-5, 0, -10});
    Vec3 target{20, 0, 15};
    float time = 0;
    const int frames = run(nav_, 30, [&] {
        // The target strolls along +x at 1.5 m/s on the far side of the wall.
        target.x = 20 - 1.5f * time;
        time += kDt;
        nav_.setDestination(chaser, target);
        return glm::distance(nav_.agentPosition(chaser), target) > 2.f;
    });
    EXPECT_LT(frames, 60 * 30) << "never caught up";
    EXPECT_EQ(nav_.pathState(chaser), NavPathState::Complete);
    EXPECT_LT(nav_.agentPosition(chaser).z, 20.f);
    EXPECT_GT(nav_.agentPosition(chaser).z, 0.f);  // round the wall, not through it
}

TEST_F(NavAgents, AgentsWithOneDestinationDoNotPileUp) {
    build(boxScene());
    std::vector<NavAgentId> agents;
    for (int i = 0; i < 4; ++i) {
        // The starts lie at z = -3, -1, 1 and 3, so the agents set off 2 m apart.
        agents.push_back(
            nav_.createAgent(walker(0.5f), {-12, 0, -3.f + 2.f * static_cast<float>(i)}));
        ASSERT_TRUE(nav_.setDestination(agents.back(), {12, 0, 10}));
    }
    run(nav_, 12);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        const Vec3 p = nav_.agentPosition(agents[i]);
        // The agents cannot all stand on one point, so each is allowed 3 m from it, while the
        // inner loop checks each pair once for a gap of more than 0.8 m.
        EXPECT_LT(glm::distance(p, Vec3(12, 0, 10)), 3.f) << i;
        for (std::size_t j = i + 1; j < agents.size(); ++j) {
            EXPECT_GT(glm::distance(p, nav_.agentPosition(agents[j])), 0.8f) << i << " and " << j;
        }
    }
}

TEST_F(NavAgents, DisabledAgentIgnoresDestinationsUntilEnabled) {
    build(boxScene());
    const NavAgentId agent = nav_.createAgent(walker(), {-10, 0, 5});
    ASSERT_TRUE(nav_.setDestination(agent, {10, 0, 5}));
    // Disabling drops the path, unlike setStopped(), which keeps it. Enabling the agent again does
    // not bring it back, so a new destination is needed.
    nav_.setEnabled(agent, false);
    EXPECT_FALSE(nav_.isEnabled(agent));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::None);
    EXPECT_EQ(nav_.remainingDistance(agent), tp::NavigationWorld::kNoPath);
    EXPECT_FALSE(nav_.setDestination(agent, {10, 0, 5}));
    const Vec3 start = nav_.agentPosition(agent);
    run(nav_, 1);
    EXPECT_EQ(nav_.agentPosition(agent), start);

    nav_.setEnabled(agent, true);
    EXPECT_EQ(nav_.remainingDistance(agent), tp::NavigationWorld::kNoPath);
    ASSERT_TRUE(nav_.setDestination(agent, {10, 0, 5}));
    run(nav_, 1);
    EXPECT_GT(nav_.agentPosition(agent).x, start.x + 2);
    nav_.resetPath(agent);
    EXPECT_EQ(nav_.remainingDistance(agent), tp::NavigationWorld::kNoPath);
    // Braking from 4 m/s at 10 m/s² takes 0.4 s, so one second is enough to come to rest.
    run(nav_, 1);
    EXPECT_EQ(nav_.agentVelocity(agent), Vec3(0));  // braked to a stand
}

TEST_F(NavAgents, WarpKeepsTheDestinationAndPlansFromTheNewPlace) {
    build(wallScene());
    const NavAgentId agent = nav_.createAgent(walker(), {0, 0, -10});
    ASSERT_TRUE(nav_.setDestination(agent, {0, 0, 10}));
    EXPECT_GT(nav_.remainingDistance(agent), 50.f);
    // The new place is on the destination's side of the wall, so the distance drops from over 50 m
    // to 5 m. It is read without an update in between, so warp() itself must plan the new path.
    ASSERT_TRUE(nav_.warp(agent, {0, 0, 5}));
    EXPECT_NEAR(nav_.agentPosition(agent).z, 5.f, 1e-3);
    EXPECT_NEAR(nav_.remainingDistance(agent), 5.f, 0.05f);
    EXPECT_FALSE(nav_.warp(agent, {500, 0, 0}));
    EXPECT_NEAR(nav_.agentPosition(agent).z, 5.f, 1e-3);
}

TEST_F(NavAgents, RotationTurnsAtTheAngularSpeedAndFollowsTheGroundWhenAsked) {
    build(slopeScene(20));
    AgentDesc d = walker();
    d.angularSpeed = 90;
    const NavAgentId agent = nav_.createAgent(d, {-5, 5, 0});
    ASSERT_TRUE(nav_.setDestination(agent, {-5, 5, 10}));  // along the slope, +z
    run(nav_, 0.5f);
    const Vec3 forward = nav_.agentRotation(agent) * tp::kForward;
    EXPECT_GT(forward.z, 0.99f);

    // Now turn to face +x (uphill): 90 degrees at 90 deg/s needs a full second.
    ASSERT_TRUE(nav_.setDestination(agent, {10, 0, nav_.agentPosition(agent).z}));
    run(nav_, 0.5f);
    Vec3 flat = nav_.agentRotation(agent) * tp::kForward;
    // The yaw is measured from +z towards +x, leaving out the height part of the direction. Half a
    // second at 90 degrees per second allows 45 degrees, and the upper bound adds one for
    // rounding.
    const float turned = glm::degrees(std::atan2(flat.x, flat.z));
    EXPECT_GT(turned, 20.f);
    EXPECT_LT(turned, 46.f);

    // updateUpAxis: the up axis leans with the 20 degree ground, or stays vertical.
    const float lean =
        glm::degrees(std::acos(glm::dot(nav_.agentRotation(agent) * tp::kUp, tp::kUp)));
    EXPECT_NEAR(lean, 20.f, 3.f);
    // The rotation is read again with no update in between, so the switch has to act at once.
    nav_.setUpdateUpAxis(agent, false);
    EXPECT_FALSE(nav_.updateUpAxis(agent));
    EXPECT_NEAR(glm::dot(nav_.agentRotation(agent) * tp::kUp, tp::kUp), 1.f, 1e-5);
    // The agent stands on the slope, not below or above it.
    const Vec3 p = nav_.agentPosition(agent);
    const float slope = std::tan(glm::radians(20.f));
    // The ground is at height 0 at x = -15 and rises by tan(20°) per metre. The tolerance is two
    // cell heights plus the rise across one cell, as the mesh is built from cells.
    EXPECT_NEAR(p.y, (p.x + 15) * slope,
                2 * input_.settings.cellHeight + input_.settings.cellSize * slope);
}

TEST_F(NavAgents, StaleHandlesAndOffMeshAgentsAreSafe) {
    build(boxScene());
    const NavAgentId gone = nav_.createAgent(walker(), {-10, 0, 0});
    nav_.removeAgent(gone);
    const NavAgentId reused = nav_.createAgent(walker(), {-10, 0, 0});  // takes the same slot
    EXPECT_EQ(reused.slot, gone.slot);
    // The three handles are a removed agent whose slot is in use again, a default one, and one
    // with a slot this test never received.
    for (const NavAgentId id : {gone, NavAgentId{}, NavAgentId{99, 1}}) {
        EXPECT_FALSE(nav_.isAlive(id));
        EXPECT_FALSE(nav_.setDestination(id, {0, 0, 10}));
        EXPECT_EQ(nav_.remainingDistance(id), tp::NavigationWorld::kNoPath);
        EXPECT_EQ(nav_.pathState(id), NavPathState::None);
        EXPECT_EQ(nav_.agentPosition(id), Vec3(0));
        EXPECT_FALSE(nav_.warp(id, {0, 0, 10}));
        EXPECT_FALSE(nav_.isEnabled(id));
        nav_.setStopped(id, true);
        nav_.setEnabled(id, false);
        nav_.setStoppingDistance(id, 2);
        nav_.removeAgent(id);
    }
    // The calls above used a handle with this agent's slot. Had they acted on the slot alone, this
    // agent would now be removed or stopped.
    EXPECT_TRUE(nav_.isAlive(reused));
    EXPECT_FALSE(nav_.isStopped(reused));

    // Created far from the mesh: it exists, stays put and refuses destinations until warped on.
    const NavAgentId lost = nav_.createAgent(walker(), {500, 0, 500});
    EXPECT_FALSE(nav_.isOnMesh(lost));
    EXPECT_FALSE(nav_.setDestination(lost, {0, 0, 10}));
    run(nav_, 0.1f);
    EXPECT_EQ(nav_.agentPosition(lost), Vec3(500, 0, 500));
    EXPECT_TRUE(nav_.warp(lost, {10, 0, 10}));
    EXPECT_TRUE(nav_.setDestination(lost, {10, 0, 15}));

    // Bad settings and time steps are replaced or skipped, never crash.
    AgentDesc bad = walker();
    bad.speed = NAN;
    bad.radius = -1;
    nav_.setAgentDesc(reused, bad);
    EXPECT_EQ(nav_.agentDesc(reused).speed, AgentDesc{}.speed);
    EXPECT_EQ(nav_.agentDesc(reused).radius, AgentDesc{}.radius);
    nav_.setStoppingDistance(reused, 2.5f);
    EXPECT_EQ(nav_.stoppingDistance(reused), 2.5f);
    nav_.update(-1);
    nav_.update(NAN);
    nav_.update(0);
}

TEST_F(NavAgents, RebuildPlacesAgentsOnTheNewMesh) {
    build(boxScene());
    const NavAgentId agent = nav_.createAgent(walker(), {-10, 0, 0});
    ASSERT_TRUE(nav_.setDestination(agent, {10, 0, 0}));
    // No update has run, so the agent still stands at (-10, 0, 0), which is inside the new wall.
    // The rebuild must move it onto the mesh beside the wall, and it drops the old path.
    build(wallScene());
    EXPECT_TRUE(nav_.isOnMesh(agent));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::None);
    EXPECT_TRUE(nav_.setDestination(agent, {-10, 0, 10}));
    EXPECT_EQ(nav_.pathState(agent), NavPathState::Complete);
}

}  // namespace
