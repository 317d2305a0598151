/*
 * Drives a state machine that chooses which clip plays: controllers are loaded as scene JSON,
 * triggers, bools and floats are set, the world is stepped, and the state names seen after the
 * frames are compared. Wolf holds the world with one animated object and collects those names, and
 * a table of short scripts runs on it. Within a frame the current clip advances first and at most
 * one transition is taken afterwards, so a newly entered state starts its clip at 0 and moves on
 * in the next frame. Other tests cover clip rate, blending, events, trace entries, and controller
 * mistakes that either log a warning or fail the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/trace.h"
#include "tests/engine/animation/animation_scene.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

using animation_test::expectNear;
using animation_test::Listener;
using test::LogCapture;

// A wolf's controller over the test rig's clips: Idle plays "slide" (loops over 1 s), Jump and
// Dead play "lift" (0.5 s, holds its end), Fall plays "spin" (loops over 2 s) at double speed.
const char* kController = R"({"type": "Animator", "fields": {
    "clips": "rig.json",
    "states": [{"name": "Idle", "clip": "slide"}, {"name": "Jump", "clip": "lift"},
               {"name": "Fall", "clip": "spin", "speed": 2}, {"name": "Dead", "clip": "lift"}],
    "transitions": [
        {"from": "Idle", "to": "Jump", "trigger": "jump", "fade": 0},
        {"from": "Jump", "to": "Idle", "exitTime": 1, "fade": 0},
        {"from": "Idle", "to": "Fall", "bool": "falling", "fade": 0},
        {"from": "Fall", "to": "Idle", "bool": "falling", "value": false, "fade": 0},
        {"from": "Any", "to": "Dead", "trigger": "die"}],
    "defaultState": "Idle"}})";

struct Wolf {
    World world;
    Animator* animator = nullptr;
    SceneObject* body = nullptr;
    std::vector<std::string> states;  // the state after each frame

    // No frame is run here. The first frame() call also runs start, so values set before it are in
    // place when transitions are first checked.
    explicit Wolf(const std::string& component = kController) {
        EXPECT_EQ(animation_test::loadScene(world, animation_test::rigScene("Wolf", component)),
                  "");
        if (SceneObject* wolf = world.findByPath("/Wolf"))
            animator = wolf->getComponent<Animator>();
        body = world.findByPath("/Wolf/Body");
    }
    // The state is read after the step, so an entry names the state at the end of its frame, not
    // the one whose clip advanced in it. animator must not be null.
    void frame(double seconds) {
        world.step(seconds);
        states.emplace_back(animator->currentState());
    }
};

// The list has to match in length as well as content: one entry per frame() call, plus those a
// script appends itself.
struct MachineCase {
    const char* what;
    void (*act)(Wolf&);
    std::vector<std::string> states;
};

class AnimatorMachine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(AnimatorMachine, TakesTransitionsInOrder) {
    const MachineCase& c = GetParam();
    Wolf wolf;
    // The scripts use the pointer without checking it, so the test stops here if the scene did not
    // provide the component.
    ASSERT_NE(wolf.animator, nullptr);
    c.act(wolf);
    EXPECT_EQ(wolf.states, c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorMachine,
    ::testing::Values(MachineCase{"starts in the default state and stays there",
                                  [](Wolf& w) {
                                      // A frame of 0 s is enough to enter the default state. Slide
                                      // then loops through 2.5 s with no condition met.
                                      w.frame(0);
                                      w.frame(0.5);
                                      w.frame(2.0);
                                  },
                                  {"Idle", "Idle", "Idle"}},
                      MachineCase{"a trigger is taken once, then the exit time brings it back",
                                  [](Wolf& w) {
                                      w.frame(0);
                                      w.animator->setTrigger("jump");
                                      // Idle's clip advances 0.1 s before the trigger is taken, so
                                      // lift begins at 0 and needs both of the next 0.25 s frames
                                      // to reach its end.
                                      w.frame(0.1);
                                      EXPECT_FALSE(w.animator->triggerSet("jump")) << "consumed";
                                      w.frame(0.25);
                                      w.frame(0.25);  // lift reaches its end: normalized time 1
                                      // Two more frames in Idle: a trigger that was still set
                                      // would lead to Jump again.
                                      w.frame(0.25);
                                      w.frame(0.25);
                                  },
                                  {"Idle", "Jump", "Jump", "Idle", "Idle", "Idle"}},
                      MachineCase{"a bool leads there and back",
                                  [](Wolf& w) {
                                      w.frame(0.1);
                                      // A bool is not used up like a trigger, so Fall lasts until
                                      // the value turns false.
                                      w.animator->setBool("falling", true);
                                      EXPECT_TRUE(w.animator->getBool("falling"));
                                      w.frame(0.1);
                                      w.frame(0.1);
                                      w.animator->setBool("falling", false);
                                      w.frame(0.1);
                                  },
                                  {"Idle", "Fall", "Fall", "Idle"}},
                      MachineCase{"transitions are checked in the order written, one per frame",
                                  [](Wolf& w) {
                                      w.frame(0.1);
                                      w.animator->setTrigger("jump");
                                      w.animator->setBool("falling", true);
                                      // Both conditions hold, and Jump wins because its transition
                                      // is written before the one to Fall.
                                      w.frame(0.1);
                                      // Lift reaches its end and leads back to Idle. falling is
                                      // still true, but a second transition has to wait for the
                                      // next frame, so Idle is recorded before Fall.
                                      w.frame(0.5);
                                      w.frame(0.1);
                                  },
                                  {"Idle", "Jump", "Idle", "Fall"}},
                      MachineCase{"Any reaches every state but does not re-enter its own",
                                  [](Wolf& w) {
                                      // Set before the first frame, so Idle is entered and left
                                      // again within it and does not appear in the list.
                                      w.animator->setBool("falling", true);
                                      w.frame(0.1);
                                      w.animator->setTrigger("die");
                                      w.frame(0.1);
                                      w.frame(0.2);
                                      // Lift has run 0.2 of its 0.5 s, a normalized time of 0.4.
                                      // The next 0.1 s should bring it to 0.6, while entering Dead
                                      // again would put it back to 0.
                                      const double before = w.animator->normalizedTime();
                                      w.animator->setTrigger("die");
                                      w.frame(0.1);
                                      EXPECT_GT(w.animator->normalizedTime(), before)
                                          << "not restarted";
                                      EXPECT_TRUE(w.animator->triggerSet("die"))
                                          << "left for later";
                                  },
                                  {"Fall", "Dead", "Dead", "Dead"}},
                      MachineCase{"a trigger set where no transition takes it waits",
                                  [](Wolf& w) {
                                      w.animator->setBool("falling", true);
                                      w.frame(0.1);
                                      // Only Idle has a transition for this trigger, so it stays
                                      // set during Fall. Once falling is false, one frame returns
                                      // to Idle and the next one takes the trigger.
                                      w.animator->setTrigger("jump");
                                      w.frame(0.1);
                                      w.animator->setBool("falling", false);
                                      w.frame(0.1);
                                      w.frame(0.1);
                                  },
                                  {"Fall", "Fall", "Idle", "Jump"}},
                      MachineCase{"play enters a state at once, without a transition",
                                  [](Wolf& w) {
                                      w.frame(0);
                                      w.animator->play("Jump");
                                      // Added by hand because no frame has passed: play has to
                                      // change the state before the next step.
                                      w.states.emplace_back(w.animator->currentState());
                                      // The unknown name must leave lift's time alone. The two
                                      // frames then complete its 0.5 s and the exit time leads to
                                      // Idle.
                                      w.animator->play("Nowhere");
                                      w.frame(0.25);
                                      w.frame(0.25);
                                  },
                                  {"Idle", "Jump", "Jump", "Idle"}},
                      MachineCase{"nothing changes at time scale 0",
                                  [](Wolf& w) {
                                      w.frame(0.1);
                                      w.world.setTimeScale(0);
                                      // Set while time stands still. It has to be kept, neither
                                      // taken nor dropped, until the first frame with time running
                                      // enters Jump.
                                      w.animator->setTrigger("jump");
                                      w.frame(0.1);
                                      w.frame(0.1);
                                      w.world.setTimeScale(1);
                                      w.frame(0.1);
                                  },
                                  {"Idle", "Idle", "Idle", "Jump"}}));

TEST(Animator, StateSpeedScalesItsClipAndExitTimeCountsPasses) {
    Wolf wolf;
    // Comes before the first frame, so start must not put the wolf back into the default state.
    wolf.animator->play("Fall");
    // Without this the transition back to Idle, which wants falling to be false, could end Fall in
    // the first frame.
    wolf.animator->setBool("falling", true);
    wolf.frame(0.5);
    EXPECT_NEAR(wolf.animator->normalizedTime(), 0.5, 1e-6) << "spin is 2 s at double speed";
    // Adds 2 s of clip time, one whole pass. The value goes on to 1.5 instead of wrapping to 0.5,
    // so completed passes stay countable.
    wolf.frame(1.0);
    EXPECT_NEAR(wolf.animator->normalizedTime(), 1.5, 1e-6) << "passes count on";
}

// A gait over the rig: Stand plays "slide"; Trot plays "spin" (2 s) at the ground speed over
// a stride speed of 2 m/s, so at 2 m/s it plays at its own rate.
const char* kGaits = R"({"type": "Animator", "fields": {
    "clips": "rig.json",
    "states": [{"name": "Stand", "clip": "slide"},
               {"name": "Trot", "clip": "spin", "speedParameter": "speed", "strideSpeed": 2}],
    "transitions": [
        {"from": "Stand", "to": "Trot", "float": "speed", "greater": 1, "fade": 0},
        {"from": "Trot", "to": "Stand", "float": "speed", "less": 0.5, "fade": 0}]}})";

// The controller names no default state, so the first one listed, Stand, is entered. Trot starts
// above 1 and ends below 0.5, so a speed between the two keeps the current state and small changes
// do not make the gait flicker.
TEST(Animator, AGaitPlaysAtGroundSpeedOverItsStrideAndChangesOnThresholds) {
    Wolf wolf(kGaits);
    wolf.frame(0.1);
    wolf.animator->setFloat("speed", 1);  // not above 1: it stands
    wolf.frame(0.1);
    EXPECT_EQ(wolf.animator->currentState(), "Stand");
    wolf.animator->setFloat("speed", 3);
    wolf.frame(0.1);  // the change is taken after this frame's advance
    ASSERT_EQ(wolf.animator->currentState(), "Trot");
    wolf.frame(0.5);  // 1.5 times its rate: 0.75 s of the 2 s clip
    EXPECT_NEAR(wolf.animator->normalizedTime(), 0.375, 1e-6);
    EXPECT_NEAR(wolf.animator->playback().speed(), 1.5, 1e-6);
    // Slowing down slows the clip at once, without restarting it (still above 0.5).
    wolf.animator->setFloat("speed", 1);
    // 1 m/s over the stride of 2 is half rate: 0.25 s of the 2 s clip, which adds 0.125 to 0.375.
    wolf.frame(0.5);
    EXPECT_NEAR(wolf.animator->normalizedTime(), 0.5, 1e-6);
    wolf.animator->setFloat("speed", 8);
    // 8 / 2 = 4, so 0.25 s of frame time covers half the clip and 0.5 becomes 1.
    wolf.frame(0.25);  // four times its rate: a whole second
    EXPECT_NEAR(wolf.animator->normalizedTime(), 1.0, 1e-6);
    // Numbers that are not numbers read as standing still.
    wolf.animator->setFloat("speed", std::nanf(""));
    // NaN compares false with both thresholds and would keep the wolf in Trot. Read as 0 it is
    // below 0.5 and leads to Stand.
    EXPECT_EQ(wolf.animator->getFloat("speed"), 0);
    wolf.frame(0.1);
    EXPECT_EQ(wolf.animator->currentState(), "Stand");
    EXPECT_EQ(wolf.states.back(), "Stand");
}

TEST(Animator, AnAnyStateTransitionCrossFadesOverItsFade) {
    // "die" has the default fade of 0.25 s.
    Wolf wolf;
    wolf.frame(0);
    wolf.frame(0.5);
    wolf.animator->setTrigger("die");
    wolf.frame(0.1);  // Idle's slide reaches 0.6, then Dead begins from that pose
    expectNear(wolf.body->localPosition(), {0.6f, 1, 0});
    // Half the fade has passed and lift is a quarter through its 0.5 s, so up by 0.5. Equal
    // weights give x 0.3 and a lift of 0.25 on top of the rest height 1.
    wolf.frame(0.125);  // halfway: slide's (0.6, 0, 0) and lift's (0, 0.5, 0)
    expectNear(wolf.body->localPosition(), {0.3f, 1.25f, 0});
    // The fade is over, so nothing of slide's x is left, and lift at 0.25 s has raised Body by 1.
    wolf.frame(0.125);
    expectNear(wolf.body->localPosition(), {0, 2, 0});
}

TEST(Animator, EntersStatesInTheTraceAndFiresTheClipsEvents) {
    // Has to exist before the first frame, which enters Idle and gives the first of the three
    // entries.
    TraceRecorder recorder;
    Wolf wolf;
    Listener* listener = wolf.world.findByPath("/Wolf")->getComponent<Listener>();
    wolf.frame(0.75);  // slide's Step at 0.5
    wolf.animator->setTrigger("jump");
    wolf.frame(0.1);
    // The clip's advance comes before the transition check, so Landed still fires in the frame
    // that leaves Jump.
    wolf.frame(0.5);  // lift's Landed at its end, then back to Idle
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"Step 7", "Landed"}));
    const auto entered = recorder.named("animator_state");
    ASSERT_EQ(entered.size(), 3u);
    EXPECT_EQ(entered[0].text("path"), "/Wolf");
    EXPECT_EQ(entered[0].text("state"), "Idle");
    EXPECT_EQ(entered[1].text("state"), "Jump");
    EXPECT_EQ(entered[2].text("state"), "Idle");
}

TEST(Animator, NamesThatDoNotFitAreLoggedOnceAndLeftOut) {
    // Covers both the load and the first frame, so the counts do not depend on which of them
    // checks a name.
    LogCapture log(LogLevel::Warning);
    Wolf wolf(R"({"type": "Animator", "fields": {
        "clips": "rig.json",
        "states": [{"name": "Idle", "clip": "slide"}, {"name": "Hover", "clip": "hover"},
                   {"name": "Idle", "clip": "lift"}],
        "transitions": [{"from": "Idle", "to": "Flying", "trigger": "fly"},
                        {"from": "Perch", "to": "Idle", "trigger": "land"},
                        {"from": "Idle", "to": "Hover", "trigger": "hover", "fade": 0}],
        "defaultState": "Rest"}})");
    wolf.frame(0.25);
    // With Rest unknown, the first state listed is entered instead. Of the two named Idle the
    // first one counts: slide gives x 0.25, where lift would have raised Body.
    EXPECT_EQ(wolf.animator->currentState(), "Idle");
    expectNear(wolf.body->localPosition(), {0.25f, 1, 0});
    EXPECT_EQ(log.countContaining("default state \"Rest\" is unknown"), 1);
    EXPECT_EQ(log.countContaining("state \"Idle\" is named twice"), 1);
    EXPECT_EQ(log.countContaining("plays clip \"hover\""), 1);
    EXPECT_EQ(log.countContaining("(Idle to Flying) leads to an unknown state"), 1);
    EXPECT_EQ(log.countContaining("(Perch to Idle) starts at an unknown state"), 1);
    // The transition to Flying was left out and no other uses this trigger. Setting it twice must
    // still log only once.
    wolf.animator->setTrigger("fly");
    wolf.animator->setTrigger("fly");
    EXPECT_EQ(log.countContaining("no transition uses trigger \"fly\""), 1);
    // A state whose clip is missing holds the pose shown when it was entered.
    wolf.animator->setTrigger("hover");
    wolf.frame(0.25);
    EXPECT_EQ(wolf.animator->currentState(), "Hover");
    wolf.frame(0.25);
    // Body is still where the very first frame put it. Slide would have reached x 0.5 in the frame
    // that entered Hover, but that pose is not shown.
    expectNear(wolf.body->localPosition(), {0.25f, 1, 0});
}

// fields is a piece of JSON without outer braces, placed after the clips entry, and error is the
// loader's complete message, compared exactly.
struct BadController {
    const char* what;
    std::string fields;
    std::string error;
};

TEST(Animator, BadControllerDataFailsTheSceneLoadWithThePath) {
    // rigScene puts the given component first on its only top-level object, so both indexes are 0.
    const std::string at = "anim.json: /objects/0/components/0/fields/";
    // The path ends at the offending key where there is one, as in states/0/strideSpeed for a
    // stride of 0. It ends at the state or transition when a key is missing or two conflict, as in
    // states/0 without a clip or transitions/0 with both thresholds.
    const BadController cases[] = {
        {"a state without a clip", R"("states": [{"name": "Idle"}])",
         at + "states/0: missing \"clip\""},
        {"a misspelt state key", R"("states": [{"name": "Idle", "clip": "slide", "sped": 2}])",
         at + "states/0/sped: unknown key; expected name, clip, speed, speedParameter or "
              "strideSpeed"},
        {"a stride speed without its parameter",
         R"("states": [{"name": "Trot", "clip": "spin", "strideSpeed": 2}])",
         at + "states/0/strideSpeed: \"strideSpeed\" needs a \"speedParameter\""},
        {"a stride speed of 0",
         R"("states": [{"name": "Trot", "clip": "spin", "speedParameter": "v", "strideSpeed": 0}])",
         at + "states/0/strideSpeed: expected a number above 0, got 0"},
        {"a float without a threshold",
         R"("transitions": [{"from": "Any", "to": "Idle", "float": "speed"}])",
         at + "transitions/0: a \"float\" needs either \"greater\" or \"less\""},
        {"a float with both thresholds",
         R"("transitions": [{"from": "Any", "to": "Idle", "float": "v", "greater": 1, "less": 2}])",
         at + "transitions/0: a \"float\" needs either \"greater\" or \"less\""},
        {"a threshold without a float",
         R"("transitions": [{"from": "Any", "to": "Idle", "trigger": "t", "less": 2}])",
         at + "transitions/0/less: \"greater\" and \"less\" need a \"float\""},
        {"a negative speed", R"("states": [{"name": "Idle", "clip": "slide", "speed": -1}])",
         at + "states/0/speed: expected a number of 0 or more, got -1"},
        {"a transition without a condition", R"("transitions": [{"from": "Any", "to": "Idle"}])",
         at + "transitions/0: a transition needs a \"trigger\", a \"bool\", a \"float\" or an "
              "\"exitTime\"; without one it would be taken every frame"},
        {"a value without a bool",
         R"("transitions": [{"from": "Any", "to": "Idle", "trigger": "t", "value": false}])",
         at + "transitions/0/value: \"value\" needs a \"bool\""},
        {"an empty trigger name",
         R"("transitions": [{"from": "Any", "to": "Idle", "trigger": ""}])",
         at + "transitions/0/trigger: expected a non-empty text, got \"\""},
        {"states not a list", R"("states": {"name": "Idle"})",
         at + "states: expected a list of a state {\"name\": text, \"clip\": text, \"speed\"?: "
              "number, \"speedParameter\"?: text, \"strideSpeed\"?: number}, got an object"},
    };
    for (const BadController& c : cases) {
        // Adds the row's description to a failure message, since the rows share one test and the
        // same two checks.
        SCOPED_TRACE(c.what);
        World world;
        const std::string component =
            R"({"type": "Animator", "fields": {"clips": "rig.json", )" + c.fields + "}}";
        EXPECT_EQ(animation_test::loadScene(world, animation_test::rigScene("Wolf", component)),
                  c.error);
        // A failed load has to leave nothing behind. The world is new for each row, so an object
        // counted here could only come from this load.
        EXPECT_EQ(world.objectCount(), 0u);
    }
}

}  // namespace
}  // namespace tp
