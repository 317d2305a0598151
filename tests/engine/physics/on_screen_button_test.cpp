// The joystick and the on-screen buttons: a click, a tap between frames and a scripted button
// line all reach the game as one frame's press, and a switched-off button is never reported.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/input/on_screen_button.h"
#include "engine/physics/register_physics.h"
#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/world.h"
#include "tests/engine/physics/case_name.h"

namespace tp {
namespace {

// Writes down, every frame, whether the game saw "Attack" pressed.
class PressReader : public Component {
  public:
    // One entry for each update, so the list also shows how many frames have run.
    std::vector<bool> seen;
    static void describe(TypeBuilder<PressReader>&) {}

  protected:
    void update() override { seen.push_back(joystick()->wasPressed("Attack")); }
};

// How the press arrives: a click in the frame's input phase, a click after one frame has ended and
// before the next, or a button name put straight into the input state.
enum class Way { ClickDuringInput, ClickBetweenFrames, ScriptedButton };

// clickAccepted is what click() should return. It has no meaning for a scripted press, which makes
// no click, and is not checked there.
struct PressCase {
    const char* what;
    Way way;
    bool buttonSwitchedOff;
    bool objectInactive;
    bool clickAccepted;
    std::vector<bool> seen;  // frames 1..3; the press comes for frame 2
};

class OnScreenButtonTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(OnScreenButtonTest, APressIsSeenForOneFrame) {
    const PressCase& c = GetParam();
    // The button is added below by its type name, so the types have to be registered first.
    registerPhysicsTypes();
    World world;
    InputJoystick stick(world);
    JoystickScope scope(stick);
    SceneObject* canvas = world.createObject("Canvas");
    SceneObject* object = world.createObject("AttackButton", canvas);
    auto* button = static_cast<OnScreenButton*>(object->addComponent("OnScreenButton"));
    ASSERT_NE(button, nullptr);
    button->setButtonName("Attack");
    auto* reader = world.createObject("Game")->addComponent<PressReader>();
    // Switches the name off at the joystick, not the button object, so it has to stop a scripted
    // press as well as a click.
    if (c.buttonSwitchedOff) joystick()->setButtonEnabled("Attack", false);
    if (c.objectInactive) object->setActive(false);

    bool accepted = false;
    const std::int64_t pressFrame = 2;
    // The window's pointer and the input script act in the frame's input phase.
    world.addHook(World::Phase::PreFrame, [&] {
        // The hook runs in all three frames but acts only in the second, before that frame's
        // updates.
        if (world.time().frameCount != pressFrame) return;
        if (c.way == Way::ClickDuringInput) accepted = button->click();
        if (c.way == Way::ScriptedButton) world.input().press("Attack");
    });
    world.step(1.0 / 60);
    // Frame 1 is over here, so the click has to be kept until frame 2 reads it, and must be gone
    // again by frame 3.
    if (c.way == Way::ClickBetweenFrames) accepted = button->click();
    world.step(1.0 / 60);
    world.step(1.0 / 60);

    if (c.way != Way::ScriptedButton) {
        EXPECT_EQ(accepted, c.clickAccepted) << c.what;
    }
    // The whole list is compared, so a press seen too early, twice or not at all fails alike.
    EXPECT_EQ(reader->seen, c.seen) << c.what;
}

const std::vector<bool> kSecondFrame = {false, true, false};
const std::vector<bool> kNever = {false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Ways, OnScreenButtonTest,
    ::testing::Values(
        PressCase{"click during input", Way::ClickDuringInput, false, false, true, kSecondFrame},
        PressCase{"click between frames", Way::ClickBetweenFrames, false, false, true,
                  kSecondFrame},
        PressCase{"scripted button line", Way::ScriptedButton, false, false, true, kSecondFrame},
        PressCase{"switched-off button clicked", Way::ClickDuringInput, true, false, false, kNever},
        PressCase{"switched-off button scripted", Way::ScriptedButton, true, false, false, kNever},
        PressCase{"inactive button clicked", Way::ClickDuringInput, false, true, false, kNever},
        PressCase{"inactive button between frames", Way::ClickBetweenFrames, false, true, false,
                  kNever}),
    physics_test::CaseName());

TEST(InputJoystick, ButtonsSwitchOffAndOnAndTheDirectionStaysInRange) {
    World world;
    InputJoystick stick(world);
    EXPECT_TRUE(stick.buttonEnabled("Attack"));
    // Switched off twice but on once below: the switch is a plain state and does not count its
    // calls.
    stick.setButtonEnabled("Attack", false);
    stick.setButtonEnabled("Attack", false);
    EXPECT_FALSE(stick.buttonEnabled("Attack"));
    EXPECT_TRUE(stick.buttonEnabled("attack"));  // names are exact
    stick.setButtonEnabled("Attack", true);
    EXPECT_TRUE(stick.buttonEnabled("Attack"));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each axis is limited to -1..1 by itself, so (3, -7) becomes (1, -1) and its direction is not
    // kept. An axis that is not a number becomes 0, and the other keeps its 0.5.
    const std::vector<std::pair<Vec2, Vec2>> directions = {
        {{0.25f, -0.5f}, {0.25f, -0.5f}}, {{3, -7}, {1, -1}}, {{nan, 0.5f}, {0, 0.5f}}};
    for (const auto& [raw, expected] : directions) {
        world.input().joystick = raw;
        EXPECT_EQ(stick.direction(), expected) << raw.x << ", " << raw.y;
    }
}

TEST(InputJoystick, GatedByThePlayerControlsItPassesInputOnlyWhileTheyShowAndNoPanelDoes) {
    registerPhysicsTypes();
    World world;
    // Both sticks read the same world, so any difference between them comes from the gate alone.
    InputJoystick gated(world, InputJoystick::Gate::PlayerControls);
    InputJoystick plain(world);
    SceneObject* controls = world.createObject("Controls");
    auto* canvas = controls->addComponent<Canvas>();
    SceneObject* attack = world.createObject("Attack", controls);
    static_cast<OnScreenButton*>(attack->addComponent("OnScreenButton"))->setButtonName("Attack");
    SceneObject* dialog = world.createObject("Dialog", controls);
    // The dialog is a panel under the same canvas as the button. It starts hidden, because showing
    // it is one of the things that close the gate.
    dialog->setPanel(true);
    dialog->setActive(false);

    struct State {
        const char* what;
        bool canvasEnabled;
        bool controlShown;
        bool dialogShown;
        bool passes;
    };
    // The states run one after another in the same world. The last repeats the first, to show that
    // the gate opens again after each way of closing it.
    for (const State& c : {State{"in play", true, true, false, true},
                           State{"canvas switched off", false, true, false, false},
                           State{"control hidden", true, false, false, false},
                           State{"a panel over the controls", true, true, true, false},
                           State{"back in play", true, true, false, true}}) {
        SCOPED_TRACE(c.what);
        canvas->setEnabled(c.canvasEnabled);
        attack->setActive(c.controlShown);
        dialog->setActive(c.dialogShown);
        world.step(1.0 / 60.0);  // the gate is looked at once a frame
        // Set after the step, once the gate has been judged for this frame, and read back before
        // another step can change the input.
        world.input().joystick = {0.5f, 1};
        world.input().press("Attack");
        // A closed gate answers with a zero direction, so a stick held while a panel opens does
        // not keep steering.
        EXPECT_EQ(gated.direction(), c.passes ? Vec2(0.5f, 1) : Vec2(0, 0));
        EXPECT_EQ(gated.wasPressed("Attack"), c.passes);
        // Without the gate everything passes.
        EXPECT_EQ(plain.direction(), Vec2(0.5f, 1));
        EXPECT_TRUE(plain.wasPressed("Attack"));
    }
}

TEST(CurrentJoystick, IsIdleWhenNoneIsSetAndScopesNest) {
    // Null does not leave the game without a joystick: joystick() then returns an idle one, so
    // callers need no null check.
    setJoystick(nullptr);
    ASSERT_NE(joystick(), nullptr);
    EXPECT_EQ(joystick()->direction(), Vec2(0, 0));
    EXPECT_FALSE(joystick()->wasPressed("Attack"));
    World world;
    InputJoystick outer(world);
    InputJoystick inner(world);
    {
        JoystickScope a(outer);
        {
            JoystickScope b(inner);
            EXPECT_EQ(joystick(), &inner);
        }
        // Ending the inner scope brings back the joystick that was current when it began, not the
        // idle one.
        EXPECT_EQ(joystick(), &outer);
    }
    // The outer stick is about to be destroyed, so it must no longer be the current one.
    EXPECT_NE(joystick(), &outer);
}

}  // namespace
}  // namespace tp
