/*
 * Checks the camera that follows the wolf: how it eases, where it stands, when it leaves its
 * parent and how it copes with degenerate positions. A test builds a Follow, which sets up wolf,
 * rig and camera in a world of its own, changes what the case needs and steps the world. The
 * results are read back from the camera's transform, with headings compared through headingDelta
 * because they wrap at 360.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math.h"
#include "engine/world.h"
#include "game/front_end/smooth_follow.h"
#include "game/register_game_types.h"

namespace tp {
namespace {

constexpr double kStep = 1.0 / 60;

// Signed difference b - a of two headings, in -180..180.
float headingDelta(float a, float b) {
    // fmod keeps the sign of its first argument and stays within 360 either way, so one correction
    // is enough. From 350 to 10 the difference is -340, which becomes 20; from 0 to 350 it is 350,
    // which becomes -10.
    float d = std::fmod(b - a, 360.0f);
    if (d < -180) d += 360;
    if (d > 180) d -= 360;
    return d;
}

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A wolf at (3, 1, -2) and a camera on a rig, both turned as the case says.
struct Follow {
    World world;
    SceneObject* wolf;
    SceneObject* rig;
    SceneObject* camera;
    SmoothFollow* follow;

    // The camera starts at the wolf's x and 10 units away on z. It hangs under the rig, so that
    // the detaching can be observed.
    Follow(float wolfYaw, float cameraYaw, float cameraHeight = 0) {
        registerGameTypes();
        wolf = world.createObject("Wolf");
        wolf->setPosition({3, 1, -2});
        wolf->setEulerAngles({0, wolfYaw, 0});
        rig = world.createObject("Rig");
        camera = world.createObject("Camera", rig);
        camera->setPosition({3, cameraHeight, -12});
        camera->setEulerAngles({0, cameraYaw, 0});
        follow = camera->addComponent<SmoothFollow>();
        follow->target = wolf;
    }
    float heading() const { return camera->eulerAngles().y; }
};

TEST(FollowCamera, EasesHeadingTheShortWayAndHeightByTheFrameTime) {
    struct Case {
        const char* what;
        float wolfYaw, cameraYaw;
        double frame;
        float timeScale;
        float heading;  // after one frame
        float height;
    };
    // The camera starts at height 0, so h is also the whole distance the height has to cover.
    constexpr float h = 1.0f + 5;  // the wolf's height plus the follow height
    // In one frame the heading covers 3 * frame of its gap and the height 2 * frame, each held at
    // 1. At 1/60 s a quarter turn moves 90 * 0.05 = 4.5 degrees and the height 6 / 30 = 0.2. At
    // half a second the heading's 1.5 is cut to 1, while the height's share is exactly 1.
    const Case cases[] = {
        {"quarter turn", 90, 0, kStep, 1, 90 * 3 * kStep, h * 2 * kStep},
        {"350 degrees is 10 back", 350, 0, kStep, 1, 360 - 10 * 3 * kStep, h * 2 * kStep},
        {"across north", 10, 350, kStep, 1, 350 + 20 * 3 * kStep, h * 2 * kStep},
        {"slow frame stops at the target", 90, 0, 10, 1, 90, h},
        {"half a second, height all the way", 120, 0, 0.5, 1, 120, h},
        {"frozen game holds still", 90, 0, kStep, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Follow f(c.wolfYaw, c.cameraYaw);
        f.world.setTimeScale(c.timeScale);
        f.world.step(c.frame);
        EXPECT_NEAR(headingDelta(f.heading(), c.heading), 0, 1e-3) << c.what;
        const Vec3 at = f.camera->position();
        EXPECT_NEAR(at.y, c.height, 1e-4) << c.what;
        // distance behind the wolf along the eased heading, looking at the wolf
        const Vec3 wolf = f.wolf->position();
        // Measured on x and z alone, since the height eases separately and would otherwise change
        // the distance.
        EXPECT_NEAR(glm::length(Vec2(wolf.x - at.x, wolf.z - at.z)), 10, 1e-4) << c.what;
        const Vec3 toWolf = glm::normalize(wolf - at);
        EXPECT_NEAR(glm::dot(f.camera->forward(), toWolf), 1, 1e-5) << c.what;
        EXPECT_NEAR(f.camera->right().y, 0, 1e-5) << c.what << ": no roll";
    }
}

TEST(FollowCamera, SettlesBehindTheWolfAndTrailsItsMoves) {
    Follow f(350, 0);
    float previous = f.heading();
    // 300 frames are 5 s. About 0.004 percent of the height gap of 6 is left by then and even less
    // of the heading, well within the 0.01 checked below.
    for (int i = 0; i < 300; ++i) {
        f.world.step(kStep);
        // The short way: down from 0 to 350 within those 10 degrees, never up round 180.
        EXPECT_LE(std::abs(headingDelta(f.heading(), 350)), 10.001f);
        // A step down gives a negative delta even across north: 0 to 359.5 counts as -0.5. A
        // positive one would mean that the camera turned back.
        EXPECT_LE(headingDelta(previous, f.heading()), 0.001f);
        previous = f.heading();
    }
    const Vec3 behind =
        f.wolf->position() - quatFromEuler({0, 350, 0}) * kForward * 10.0f + Vec3(0, 5, 0);
    EXPECT_LT(glm::length(f.camera->position() - behind), 0.01f);
    f.wolf->setPosition(f.wolf->position() + Vec3(4, 0, 0));
    f.world.step(kStep);  // horizontally it keeps up at once
    EXPECT_NEAR(f.camera->position().x, behind.x + 4, 0.05f);
}

TEST(FollowCamera, WithoutATargetNothingMovesAndNothingDetaches) {
    for (bool destroyed : {false, true}) {
        Follow f(90, 0);
        if (destroyed) {
            f.world.destroy(f.wolf);
        } else {
            f.follow->target = ObjectRef();
        }
        // Taken after the target is gone, so it is the position that the ten frames must leave
        // untouched.
        const Vec3 start = f.camera->position();
        for (int i = 0; i < 10; ++i)
            f.world.step(kStep);
        EXPECT_EQ(f.camera->position(), start) << destroyed;
        EXPECT_EQ(f.camera->parent(), f.rig) << destroyed;
        EXPECT_TRUE(f.follow->t) << destroyed;
    }
}

TEST(FollowCamera, DetachesOnceKeepingItsWorldHeight) {
    Follow f(0, 0);
    // The camera's local height stays 0 and its world height becomes 100, which tells the two
    // apart: easing from the local one would end near 0.2 and not near 96.87.
    f.rig->setPosition({0, 100, 0});  // the camera now stands at height 100
    f.world.step(kStep);
    EXPECT_EQ(f.camera->parent(), nullptr);
    EXPECT_FALSE(f.follow->t);
    // The height eases from the world height it had under the rig.
    EXPECT_NEAR(f.camera->position().y, 100 + (6 - 100) * 2 * kStep, 1e-3);
    f.camera->setParent(f.rig);  // re-parented by the scene later: it stays there
    f.world.step(kStep);
    EXPECT_EQ(f.camera->parent(), f.rig);
}

TEST(FollowCamera, NoNanWhenTheWolfIsAtOrStraightBelowTheCamera) {
    struct Case {
        const char* what;
        float distance, height, cameraHeight;
    };
    // With distance 0 the camera sits on the wolf's vertical axis. The wolf is at height 1, so the
    // starting heights 1, 6 and -4 already equal the goal and the awkward geometry holds from the
    // first frame: a look direction of zero length, or one parallel to the up axis.
    const Case cases[] = {
        {"at the camera", 0, 0, 1},
        {"straight below", 0, 5, 6},
        {"straight above", 0, -5, -4},
        {"usual", 10, 5, 0},
    };
    for (const Case& c : cases) {
        Follow f(30, 0, c.cameraHeight);
        f.follow->distance = c.distance;
        f.follow->height = c.height;
        for (int i = 0; i < 120; ++i) {
            f.world.step(kStep);
            ASSERT_TRUE(finite(f.camera->position())) << c.what << " frame " << i;
            ASSERT_TRUE(finite(f.camera->forward())) << c.what << " frame " << i;
            ASSERT_TRUE(finite(f.camera->up())) << c.what << " frame " << i;
        }
        if (c.distance == 0 && c.height == 0) {
            EXPECT_EQ(f.camera->position(), f.wolf->position()) << c.what;
            // There is no direction to look in, so the camera keeps the rotation it started with
            // instead of taking the wolf's 30 degrees.
            EXPECT_NEAR(glm::dot(f.camera->forward(), kForward), 1, 1e-6) << c.what << ": kept";
        }
    }
}

}  // namespace
}  // namespace tp
