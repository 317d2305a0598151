/*
 * Plays animation clips on a small rig scene and checks the part poses, event calls, warnings and
 * trace entries that come out. Tests issue playback calls and then step the world by chosen times,
 * since time passes only there, and read results after the step. Two tables feed the parameterized
 * suites: one compares clip name, playing flag and Body's position after a script of calls, the
 * other compares the events fired for a list of frame lengths. The remaining tests need their own
 * setup. A trace recorder or log capture has to exist before the rig whose first frame it
 * observes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/trace.h"
#include "tests/engine/animation/animation_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using animation_test::angleBetween;
using animation_test::expectNear;
using animation_test::Listener;
using test::LogCapture;

// The rig (tests/engine/animation/fixtures/rig.json) on /Deer: "slide" loops over 1 s moving
// Body +1 in x and fires Step(7) at 0.5 s; "lift" holds after 0.5 s with Body 2 up and Head
// turned 90 degrees, firing Landed at its end; "spin" loops over 2 s turning Head, firing an
// event nobody receives at 1 s. Body rests at (0, 1, 0).
struct Rig {
    // The pointers below are looked up in this world, so one is good only until its object or
    // component is destroyed.
    World world;
    Animation* animation = nullptr;
    Listener* listener = nullptr;
    SceneObject* deer = nullptr;
    SceneObject* body = nullptr;
    SceneObject* head = nullptr;

    // The text becomes the component's whole fields object, so an override has to name the clips
    // again. The default turns automatic playing off, which lets a test choose the first clip
    // itself.
    explicit Rig(
        const std::string& fields = R"({"clips": "rig.json", "playAutomatically": false})") {
        const std::string error = animation_test::loadScene(
            world,
            animation_test::rigScene("Deer", R"({"type": "Animation", "fields": )" + fields + "}"));
        // GoogleTest's fatal ASSERT macros do not work in a constructor, so a failed load is only
        // recorded here and the pointers stay null.
        EXPECT_EQ(error, "");
        deer = world.findByPath("/Deer");
        body = world.findByPath("/Deer/Body");
        head = world.findByPath("/Deer/Body/Head");
        if (deer != nullptr) {
            animation = deer->getComponent<Animation>();
            listener = deer->getComponent<Listener>();
        }
        // The first frame runs start; with no time passing the scene is as loaded.
        world.step(0);
    }
    // Includes the rest position: slide at 0.25 s gives (0.25, 1, 0). Body must still exist.
    Vec3 bodyAt() const { return body->localPosition(); }
};

// One script of calls and its outcome. act is a plain function pointer, so the lambdas in the
// table cannot capture and work through the Rig they are given.
struct OrderCase {
    const char* what;
    void (*act)(Rig&);
    std::string current;  // current() after the case
    bool playing;         // isPlaying(current)
    Vec3 body;            // Body's local position
};

class AnimationOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(AnimationOrder, PlayCrossFadeAndQueueDecideWhatShows) {
    const OrderCase& c = GetParam();
    // A new rig for each row, so a queue or fade left by one script cannot reach the next.
    Rig rig;
    ASSERT_NE(rig.animation, nullptr);
    c.act(rig);
    EXPECT_EQ(rig.animation->current(), c.current);
    // A clip can be current without playing: after 0.75 s lift still gives the name, but its
    // playback has ended.
    EXPECT_EQ(rig.animation->isPlaying(c.current), c.playing);
    expectNear(rig.bodyAt(), c.body);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimationOrder,
    ::testing::Values(
        OrderCase{"play starts at the beginning, also when the clip is playing",
                  [](Rig& r) {
                      // The second play has to restart the clip: Body ends at x 0.1, where
                      // carrying on would give 0.25 + 0.1 = 0.35.
                      r.animation->play("slide");
                      r.world.step(0.25);
                      r.animation->play("slide");
                      r.world.step(0.1);
                  },
                  "slide",
                  true,
                  {0.1f, 1, 0}},
        OrderCase{"play stops the other clip",
                  [](Rig& r) {
                      // Slide reached x 0.3, yet x ends at 0 because lift takes over without a
                      // blend. Half of lift's 0.5 s raises Body by 1, to y 2.
                      r.animation->play("slide");
                      r.world.step(0.3);
                      r.animation->play("lift");
                      r.world.step(0.25);
                  },
                  "lift",
                  true,
                  {0, 2, 0}},
        OrderCase{"a clip that does not loop holds its end and stops playing",
                  [](Rig& r) {
                      r.animation->play("lift");
                      r.world.step(0.75);
                  },
                  "lift",
                  false,
                  {0, 3, 0}},
        OrderCase{"queued after a clip that ends: starts there with the time left over",
                  [](Rig& r) {
                      r.animation->play("lift");
                      r.animation->playQueued("slide");
                      // Lift is only half done here, so the queued clip must not show yet. The
                      // next 0.5 s spends 0.25 s finishing lift and hands the other 0.25 s to
                      // slide.
                      r.world.step(0.25);
                      EXPECT_EQ(r.animation->current(), "lift");
                      r.world.step(0.5);
                  },
                  "slide",
                  true,
                  {0.25f, 1, 0}},
        OrderCase{"queued after a looping clip: replaces it at its next loop end",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.25);
                      r.animation->playQueued("lift");
                      // Slide goes from 0.25 to 0.75 s, still within the pass in which lift was
                      // queued. The next frame would reach 1.25 s, so slide ends at 1 s and lift
                      // gets the remaining 0.25 s.
                      r.world.step(0.5);
                      EXPECT_EQ(r.animation->current(), "slide");
                      r.world.step(0.5);
                  },
                  "lift",
                  true,
                  {0, 2, 0}},
        OrderCase{"queued clips play in the order queued",
                  [](Rig& r) {
                      r.animation->play("lift");
                      r.animation->playQueued("spin");
                      r.animation->playQueued("slide");
                      // Reaching lift's end exactly is enough to hand over in the same frame, with
                      // 0 s left for spin. The 2 s frame uses up one pass of spin the same way, so
                      // slide starts the last frame at 0.
                      r.world.step(0.5);
                      EXPECT_EQ(r.animation->current(), "spin");
                      r.world.step(2.0);
                      r.world.step(0.25);
                  },
                  "slide",
                  true,
                  {0.25f, 1, 0}},
        OrderCase{"queued with nothing playing: plays at once",
                  [](Rig& r) {
                      r.animation->playQueued("lift");
                      r.world.step(0.25);
                  },
                  "lift",
                  true,
                  {0, 2, 0}},
        OrderCase{"play empties the queue; a part the clip does not move goes to rest",
                  [](Rig& r) {
                      r.animation->play("lift");
                      r.animation->playQueued("slide");
                      r.world.step(0.25);
                      // Lift had Body at y 2. Spin does not move Body, so it has to return to y 1
                      // instead of keeping that height.
                      r.animation->play("spin");
                      r.world.step(1.0);
                  },
                  "spin",
                  true,
                  {0, 1, 0}},
        OrderCase{"crossFade blends from the pose shown to the new clip",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.5);
                      // The fade starts from the pose at this moment, x 0.5, held still. If slide
                      // ran on during the fade, x would be 0.375 halfway instead of 0.25.
                      r.animation->crossFade("lift", 0.5f);
                      r.world.step(0.25);  // halfway: (0.5, 0, 0) and lift's (0, 1, 0)
                      expectNear(r.bodyAt(), {0.25f, 1.5f, 0}, "halfway through the fade");
                      // Fade and lift are both 0.5 s long and finish together here, so only lift's
                      // end pose is left and it no longer plays.
                      r.world.step(0.25);
                  },
                  "lift",
                  false,
                  {0, 3, 0}},
        OrderCase{"crossFade to the clip playing changes nothing",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.25);
                      // Unlike play, this leaves the clip's time alone: 0.25 + 0.25 puts Body at x
                      // 0.5.
                      r.animation->crossFade("slide");
                      r.world.step(0.25);
                  },
                  "slide",
                  true,
                  {0.5f, 1, 0}},
        OrderCase{"crossFade over 0 seconds acts like play",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.5);
                      r.animation->crossFade("lift", 0);
                      r.world.step(0.25);
                  },
                  "lift",
                  true,
                  {0, 2, 0}},
        OrderCase{"stop keeps the pose and ends playback",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.25);
                      // Clears the current name but does not send Body to rest: x stays 0.25
                      // through another 0.5 s.
                      r.animation->stop();
                      r.world.step(0.5);
                  },
                  "",
                  false,
                  {0.25f, 1, 0}},
        OrderCase{"an unknown clip is ignored",
                  [](Rig& r) {
                      r.animation->play("slide");
                      r.world.step(0.25);
                      // The three ways to start a clip are each given the unknown name, and slide
                      // still runs on to 0.5 s.
                      r.animation->play("gallop");
                      r.animation->crossFade("gallop");
                      r.animation->playQueued("gallop");
                      r.world.step(0.25);
                  },
                  "slide",
                  true,
                  {0.5f, 1, 0}}));

TEST(Animation, SceneFieldsPlayTheDefaultClipOnEveryPartAndSkipMissingPartsWithOneWarning) {
    // Made before the rigs, so that warnings from loading and from the first frame are counted
    // too.
    LogCapture log(LogLevel::Warning);
    // playAutomatically is on by default; with no defaultClip the file's first clip plays.
    Rig rig(R"({"clips": "rig.json"})");
    ASSERT_NE(rig.animation, nullptr);
    EXPECT_EQ(rig.animation->current(), "slide");
    rig.world.step(0.25);
    expectNear(rig.bodyAt(), {0.25f, 1, 0});
    EXPECT_EQ(log.countContaining("no part Wing"), 1) << "the rig has no Wing";

    // Head sits under Body; the clip names it plainly and the player finds it there.
    Rig lifted(R"({"clips": "rig.json", "defaultClip": "lift"})");
    // This player binds its parts separately, so it adds a Wing warning of its own and the count
    // below becomes 2.
    lifted.world.step(0.5);
    expectNear(lifted.bodyAt(), {0, 3, 0});
    EXPECT_NEAR(angleBetween(lifted.head->localRotation(), quatFromEuler({0, 90, 0})), 0, 0.01);
    expectNear(lifted.head->localPosition(), {0, 0.5f, 0.5f}, "position of Head is not animated");

    for (int i = 0; i < 3; ++i)
        rig.world.step(0.25);
    EXPECT_EQ(log.countContaining("no part Wing"), 2) << "one warning per binding, not per frame";
}

TEST(Animation, TimeScaleZeroFreezesPoseAndEvents) {
    Rig rig;
    rig.animation->play("slide");
    rig.world.step(0.25);
    // The 4 x 0.5 s stepped at scale 0 count as no time. Unscaled they would take slide from 0.25
    // to 2.25 s and fire its event twice.
    rig.world.setTimeScale(0);
    for (int i = 0; i < 4; ++i)
        rig.world.step(0.5);
    expectNear(rig.bodyAt(), {0.25f, 1, 0});
    EXPECT_TRUE(rig.listener->calls.empty());
    rig.world.setTimeScale(1);
    rig.world.step(0.5);
    expectNear(rig.bodyAt(), {0.75f, 1, 0});
    EXPECT_EQ(rig.listener->calls, std::vector<std::string>{"Step 7"});
}

// The whole call list is compared, so a missing event and a surplus one both fail.
struct EventCase {
    const char* what;
    const char* clip;
    std::vector<double> frames;  // seconds of each frame after play
    std::vector<std::string> calls;
};

class AnimationEvents : public ::testing::TestWithParam<EventCase> {};

TEST_P(AnimationEvents, FireOncePerPassWhateverTheFrameSteps) {
    const EventCase& c = GetParam();
    Rig rig;
    rig.animation->play(c.clip);
    for (double dt : c.frames)
        rig.world.step(dt);
    EXPECT_EQ(rig.listener->calls, c.calls);
}

const std::vector<std::string> kSteps1{"Step 7"};
const std::vector<std::string> kSteps2{"Step 7", "Step 7"};
const std::vector<std::string> kSteps3{"Step 7", "Step 7", "Step 7"};
const std::vector<std::string> kSteps4{"Step 7", "Step 7", "Step 7", "Step 7"};

// For a looping clip, a frame covers its start but not its end: {2.5} fires at 0.5 and 1.5 s and
// leaves the event at 2.5 s for the next frame. Lift's event sits at the end it holds, with no
// later clip time to pick it up, so there the end itself counts. The stall spans 100 events, of
// which four are delivered.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimationEvents,
    ::testing::Values(
        EventCase{"quarter-second frames over two loops",
                  "slide",
                  {0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25},
                  kSteps2},
        EventCase{"a frame ending on the event leaves it to the next", "slide", {0.5}, {}},
        EventCase{"the next frame then fires it", "slide", {0.5, 0.01}, kSteps1},
        EventCase{"one frame jumping over the event", "slide", {0.75}, kSteps1},
        EventCase{"one frame spanning two and a half loops", "slide", {2.5}, kSteps2},
        EventCase{"the half pass left over fires in the next frame", "slide", {2.5, 0.1}, kSteps3},
        EventCase{
            "a stall of a hundred loops fires for four passes only", "slide", {100.25}, kSteps4},
        EventCase{"an event at the end of a clip that holds fires once",
                  "lift",
                  {0.25, 0.25, 0.25, 0.25},
                  {"Landed"}},
        EventCase{"also when one frame runs past the end", "lift", {3.0, 1.0}, {"Landed"}}));

// 100.25 s is 100 whole passes and 0.25 s, so Body belongs at x 0.25. The limit on events in a
// long frame must not limit the time it advances.
TEST(Animation, AStallKeepsTheLoopsPhase) {
    Rig rig;
    rig.animation->play("slide");
    rig.world.step(100.25);
    expectNear(rig.bodyAt(), {0.25f, 1, 0});
}

TEST(Animation, AnEventNobodyReceivesWarnsOnce) {
    LogCapture log(LogLevel::Warning);
    Rig rig;
    rig.animation->play("spin");
    // Four frames of 1.5 s make three passes of the 2 s clip, so the event comes up at 1, 3 and 5
    // s but may be logged only once.
    for (int i = 0; i < 4; ++i)
        rig.world.step(1.5);
    EXPECT_EQ(log.countContaining("event \"Nobody\" of clip \"spin\""), 1);
    EXPECT_EQ(log.countContaining("has no receiver"), 1);
}

TEST(Animation, AnEventMayPlayAnotherClipOrDestroyTheObject) {
    {
        // The rest of the frame's advance is dropped; the new clip starts at its beginning.
        Rig rig;
        // Runs in the middle of the frame, as slide passes 0.5 s. The 0.25 s left over is not
        // given to lift, so Body first shows lift's opening pose.
        rig.listener->onStep = [&rig] { rig.animation->play("lift"); };
        rig.animation->play("slide");
        rig.world.step(0.75);
        EXPECT_EQ(rig.animation->current(), "lift");
        expectNear(rig.bodyAt(), {0, 1, 0});
        rig.world.step(0.25);
        expectNear(rig.bodyAt(), {0, 2, 0});
        EXPECT_EQ(rig.listener->calls, std::vector<std::string>{"Step 7"});
    }
    {
        Rig rig;
        // The object lives until the frame ends, so the handler runs at 0.5 and 1.5 s and asks for
        // the same destruction twice.
        rig.listener->onStep = [&rig] { rig.world.destroy(rig.deer); };
        rig.animation->play("slide");
        rig.world.step(2.5);  // two events in this frame; the object goes at its end
        EXPECT_EQ(rig.world.findByPath("/Deer"), nullptr);
        rig.world.step(0.5);
        EXPECT_EQ(rig.world.objectCount(), 0u);
    }
}

TEST(Animation, DestroyedPartsAndPlayersAreSafe) {
    Rig rig;
    rig.animation->play("lift");
    rig.world.step(0.1);
    // Lift drives both parts, so its bindings lose their targets while it plays. The two frames
    // that follow only bring it to 0.3 s, short of its end.
    rig.world.destroy(rig.body);  // Head goes with it
    rig.world.step(0.1);
    rig.world.step(0.1);
    EXPECT_EQ(rig.world.findByPath("/Deer/Body"), nullptr);
    EXPECT_EQ(rig.animation->current(), "lift");
    // A rebind after the model changed finds nothing and says so, once.
    LogCapture log(LogLevel::Warning);
    // One message lists the missing parts together, including Wing, which the rig never had.
    rig.animation->rebind();
    EXPECT_EQ(log.countContaining("no part Body, Wing, Head"), 1);
    // The component is gone after the next step, so rig.animation must not be used from here on.
    rig.world.destroyComponent(rig.animation);
    rig.world.step(0.1);
    EXPECT_EQ(rig.deer->getComponent<Animation>(), nullptr);
    rig.world.step(0.1);
}

TEST(Animation, PlayAndCrossFadeGoToTheTrace) {
    // Has to exist before the rig, because the default clip starts in the frame that the Rig
    // constructor runs.
    TraceRecorder recorder;
    Rig rig(R"({"clips": "rig.json", "defaultClip": "spin"})");
    rig.animation->play("slide");
    // No time passes before the repeated call, so the fade has only begun, yet lift already counts
    // as playing.
    rig.animation->crossFade("lift");
    rig.animation->crossFade("lift");  // already playing: nothing new
    const auto played = recorder.named("clip_played");
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].text("path"), "/Deer");
    EXPECT_EQ(played[0].text("clip"), "spin");
    EXPECT_EQ(played[1].text("clip"), "slide");
    EXPECT_EQ(played[2].text("clip"), "lift");
}

TEST(Animation, AClipFileThatFailsIsLoggedOnceAndThePlayerDoesNothing) {
    LogCapture log(LogLevel::Warning);
    // The scene still loads, as the Rig constructor checks: an unreadable clip file is a logged
    // failure, not a load error.
    Rig rig(R"({"clips": "no_such_clips.json"})");
    rig.animation->play("slide");
    rig.world.step(0.5);
    rig.world.step(0.5);
    EXPECT_EQ(rig.animation->current(), "");
    expectNear(rig.bodyAt(), {0, 1, 0});
    EXPECT_EQ(log.countContaining("no_such_clips.json: cannot read the clip file"), 1);
}

}  // namespace
}  // namespace tp
