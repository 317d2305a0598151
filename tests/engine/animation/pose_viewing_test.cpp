// How often clip players write their poses: by distance from the main camera, not at all with
// nobody looking, and every frame for parts gameplay reads; the clips' events keep their times
// whatever is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/pose_viewing.h"
#include "engine/ui/camera.h"
#include "tests/engine/animation/animation_scene.h"

namespace tp {
namespace {

using animation_test::expectNear;
using animation_test::Listener;

constexpr double kStep = 1.0 / 60.0;

// The rig (fixtures/rig.json) on /Deer at the origin, "slide" playing: Body moves +1 m in x
// over each 1 s loop and Step(7) fires at 0.5 s.
struct Rig {
    World world;
    Animation* animation = nullptr;
    Listener* listener = nullptr;
    SceneObject* body = nullptr;

    Rig() {
        EXPECT_EQ(animation_test::loadScene(
                      world, animation_test::rigScene(
                                 "Deer", R"({"type": "Animation", "fields": {"clips": "rig.json",
                                             "playAutomatically": false}})")),
                  "");
        SceneObject* deer = world.findByPath("/Deer");
        body = world.findByPath("/Deer/Body");
        animation = deer->getComponent<Animation>();
        listener = deer->getComponent<Listener>();
        world.step(0);
        animation->play("slide");
    }
    // Frames of kStep; how many of them wrote a new pose onto Body.
    int framesWritten(int frames) {
        int written = 0;
        for (int i = 0; i < frames; ++i) {
            const Vec3 before = body->localPosition();
            world.step(kStep);
            if (body->localPosition() != before) ++written;
        }
        return written;
    }
};

SceneObject* mainCameraAt(World& world, const Vec3& at) {
    SceneObject* eye = world.createObject("Eye");
    eye->setTag(Camera::kMainCameraTag);
    eye->addComponent<Camera>();
    eye->setPosition(at);
    return eye;
}

TEST(PoseViewing, TheCamerasDistanceSetsHowOftenAPoseIsWritten) {
    struct Case {
        const char* what;
        bool camera;
        float distance;
        int written;  // of 8 frames
    };
    const std::vector<Case> cases{
        {"no main camera: every frame", false, 0, 8},
        {"near the camera: every frame", true, kNearViewDistance - 1, 8},
        {"between near and far: every second frame", true, kNearViewDistance + 1, 4},
        {"beyond far: every fourth frame", true, kFarViewDistance + 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        if (c.camera) mainCameraAt(rig.world, {c.distance, 0, 0});
        EXPECT_EQ(rig.framesWritten(8), c.written);
    }
}

TEST(PoseViewing, NobodyLookingWritesNothingYetEventsKeepTheirTimes) {
    Rig seen;
    Rig unseen;
    {
        const PoseViewingScope headless(PoseViewing::Nobody);
        EXPECT_EQ(unseen.framesWritten(45), 0);
    }
    seen.framesWritten(45);
    expectNear(unseen.body->localPosition(), {0, 1, 0}, "the rest pose stays");
    EXPECT_EQ(unseen.listener->calls, std::vector<std::string>{"Step 7"});
    EXPECT_EQ(unseen.listener->calls, seen.listener->calls);

    // Looked at again, the next frame shows the pose of the clip's time, as if always written.
    seen.world.step(kStep);
    unseen.world.step(kStep);
    EXPECT_EQ(unseen.body->localPosition(), seen.body->localPosition());
}

TEST(PoseViewing, PartsThatGameplayReadsAreWrittenWhoeverLooks) {
    // A part carrying more than a mesh (here a component of its own) is read by gameplay.
    Rig rig;
    rig.body->addComponent<Listener>();
    rig.animation->rebind();
    EXPECT_TRUE(rig.animation->playback().partsReadByGameplay());
    mainCameraAt(rig.world, {500, 0, 0});
    EXPECT_EQ(rig.framesWritten(8), 8);
    const PoseViewingScope headless(PoseViewing::Nobody);
    EXPECT_EQ(rig.framesWritten(8), 8);
}

}  // namespace
}  // namespace tp
