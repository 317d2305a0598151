#include "backends/sdl_input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/current_joystick.h"
#include "engine/input/input_joystick.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_focus.h"
#include "tests/backends/sdl_input/input_scene.h"

namespace tp {
namespace {

// Synthetic SDL events, as the window's event queue would deliver them. Window coordinates:
// origin top-left, y down; the fixture's screen is 1280 x 720.
SDL_Event key(SDL_Scancode code, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}
// which: the mouse, or SDL_TOUCH_MOUSEID for SDL's copy of a touch.
SDL_Event mouse(bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// A finger at a window point: SDL gives its position as 0..1 across the window. device:
// a touch screen, or SDL_MOUSE_TOUCHID for SDL's copy of the mouse.
SDL_Event touch(SDL_EventType type, SDL_FingerID finger, int x, int y, SDL_TouchID device = 3) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = static_cast<float>(x) / 1280.0f;
    e.tfinger.y = static_cast<float>(y) / 720.0f;
    return e;
}
SDL_Event padButton(SDL_GameControllerButton button, bool down, int pad = 7) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    return e;
}
SDL_Event padAxis(SDL_GameControllerAxis axis, int value, int pad = 7) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

using Buttons = std::vector<std::string>;

class SdlInputTest : public input_test::InputScene {
  protected:
    void SetUp() override {
        InputScene::SetUp();
        input = std::make_unique<SdlInput>(world, &focus);
    }
    void TearDown() override { input.reset(); }

    void send(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            input->handle(e);
    }
    // One frame; what the game saw in it.
    void frame() { world.step(1.0 / 60.0); }
    const Buttons& pressed() const { return world.input().pressedButtons; }
    Vec2 stick() const { return world.input().joystick; }

    InputJoystick joystickOverInput{world};
    JoystickScope joystickScope{joystickOverInput};
    UiFocus focus{world};
    std::unique_ptr<SdlInput> input;
};

struct KeyCase {
    SDL_Scancode key;
    const char* button;
};

TEST_F(SdlInputTest, KeysPressTheirButtonsForOneFrame) {
    showControls(true);
    for (const KeyCase& c :
         {KeyCase{SDL_SCANCODE_J, "Attack"}, KeyCase{SDL_SCANCODE_SPACE, "Attack"},
          KeyCase{SDL_SCANCODE_1, "Super1"}, KeyCase{SDL_SCANCODE_2, "Super2"},
          KeyCase{SDL_SCANCODE_K, "Super1"}, KeyCase{SDL_SCANCODE_L, "Super2"}}) {
        SCOPED_TRACE(c.button);
        send({key(c.key, true)});
        frame();
        EXPECT_EQ(pressed(), Buttons{c.button});
        // Held: the repeats do not strike again.
        send({key(c.key, true, true)});
        frame();
        EXPECT_TRUE(pressed().empty());
        send({key(c.key, false)});
        frame();
    }
    // Keys bound to nothing press nothing.
    for (SDL_Scancode unbound : {SDL_SCANCODE_F5, SDL_SCANCODE_3}) {
        send({key(unbound, true)});
        frame();
        EXPECT_TRUE(pressed().empty());
    }
}

TEST_F(SdlInputTest, ShiftSprintsInEveryFrameItIsHeld) {
    showControls(true);
    send({key(SDL_SCANCODE_LSHIFT, true)});
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_TRUE(world.input().wasPressed("Sprint")) << i;
    }
    send({key(SDL_SCANCODE_LSHIFT, false)});
    frame();
    EXPECT_FALSE(world.input().wasPressed("Sprint"));
    // A tap that begins and ends between two frames still reaches the game.
    send({key(SDL_SCANCODE_RSHIFT, true), key(SDL_SCANCODE_RSHIFT, false)});
    frame();
    EXPECT_TRUE(world.input().wasPressed("Sprint"));
}

TEST_F(SdlInputTest, SteeringKeysAddUpAndLetGo) {
    showControls(true);
    send({key(SDL_SCANCODE_W, true)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 1));
    send({key(SDL_SCANCODE_D, true)});
    frame();
    EXPECT_EQ(stick(), Vec2(1, 1));
    send({key(SDL_SCANCODE_LEFT, true)});  // the arrows steer while the level is in play
    frame();
    EXPECT_EQ(stick(), Vec2(0, 1));
    send({key(SDL_SCANCODE_W, false), key(SDL_SCANCODE_D, false), key(SDL_SCANCODE_LEFT, false)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
}

TEST_F(SdlInputTest, TheStickIsWrittenOnlyWhenTheDevicesChangeIt) {
    // Another source (the input script) set the stick: idle devices leave it alone.
    world.input().joystick = {0.25f, 0.5f};
    frame();
    frame();
    EXPECT_EQ(stick(), Vec2(0.25f, 0.5f));
    send({key(SDL_SCANCODE_S, true)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, -1));
}

TEST_F(SdlInputTest, ArrowsAndConfirmWorkTheMenuFocus) {
    ASSERT_EQ(focus.focused()->object().name(), "Play");
    send({key(SDL_SCANCODE_DOWN, true)});
    frame();
    EXPECT_EQ(focus.focused()->object().name(), "Options");
    EXPECT_EQ(stick(), Vec2(0, 0));  // the arrow did not steer
    send({key(SDL_SCANCODE_DOWN, false), key(SDL_SCANCODE_RETURN, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2}));
    // Space confirms in a menu instead of striking.
    send({key(SDL_SCANCODE_UP, true), key(SDL_SCANCODE_UP, false), key(SDL_SCANCODE_SPACE, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(pressed().empty());
    // In play, Enter does nothing and Space strikes.
    showControls(true);
    send({key(SDL_SCANCODE_SPACE, false), key(SDL_SCANCODE_RETURN, true),
          key(SDL_SCANCODE_SPACE, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2, 1}));
    EXPECT_EQ(pressed(), Buttons{"Attack"});
}

TEST_F(SdlInputTest, InALevelWhoseControlsAreHiddenNoButtonTakesTheKeys) {
    // A level's controls hidden (its countdown, the pause after a task, the seconds before the
    // failed panel): the buttons outside a panel get no focus, so Space is the game's Attack
    // (which the game's joystick then keeps from the wolf) and never clicks a HUD button.
    showControls(true);
    showControls(false);
    EXPECT_EQ(focus.focused(), nullptr);
    send({key(SDL_SCANCODE_SPACE, true)});
    frame();
    EXPECT_EQ(pressed(), Buttons{"Attack"});
    send({key(SDL_SCANCODE_SPACE, false), key(SDL_SCANCODE_RETURN, true),
          key(SDL_SCANCODE_DOWN, true)});
    frame();
    EXPECT_TRUE(hits().empty());
    EXPECT_EQ(stick(), Vec2(0, -1));  // the arrow steers
}

TEST_F(SdlInputTest, EscapeIsTheBackKeyAndPPausesOrResumes) {
    send({key(SDL_SCANCODE_ESCAPE, true)});
    frame();
    EXPECT_TRUE(world.input().backPressed);
    frame();
    EXPECT_FALSE(world.input().backPressed);
    send({key(SDL_SCANCODE_P, true)});
    frame();
    EXPECT_TRUE(hits().empty());  // no Pause button on screen in the menu
    showControls(true);
    send({key(SDL_SCANCODE_P, false), key(SDL_SCANCODE_P, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{9}));
    // The pause panel is open over the level's controls, whose Pause button still shows under
    // it: P resumes.
    at("/Controls/PausePanel").setActive(true);
    send({key(SDL_SCANCODE_P, false), key(SDL_SCANCODE_P, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{9, 10}));
    at("/Controls/PausePanel").setActive(false);
    send({key(SDL_SCANCODE_P, false), key(SDL_SCANCODE_P, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{9, 10, 9}));
}

TEST_F(SdlInputTest, APointerClickIsAPressAndAReleaseOverTheSameButton) {
    send({mouse(true, 640, 360), mouse(false, 645, 365)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1}));
    EXPECT_TRUE(focus.hidden());
    // Pressed on Play, released on Options: the player changed their mind.
    send({mouse(true, 640, 360), motion(640, 560), mouse(false, 640, 560)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1}));
    // The panel over the menu catches the pointer.
    at("/Menu/Cover").setActive(true);
    send({mouse(true, 640, 360), mouse(false, 640, 360)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1}));
}

TEST_F(SdlInputTest, OnScreenActionButtonsActOnThePress) {
    showControls(true);
    send({mouse(true, 1140, 610)});
    frame();
    EXPECT_EQ(pressed(), Buttons{"Attack"});
    frame();
    EXPECT_TRUE(pressed().empty());  // Attack is one strike per press
    send({mouse(false, 1140, 610), mouse(true, 940, 610)});
    frame();
    frame();
    EXPECT_TRUE(world.input().wasPressed("Sprint"));  // held: every frame
    send({motion(300, 300)});
    frame();
    EXPECT_FALSE(world.input().wasPressed("Sprint"));  // slid off the button
    send({mouse(false, 300, 300)});
    frame();
    EXPECT_TRUE(pressed().empty());
}

TEST_F(SdlInputTest, DraggingOverTheViewIsTheFloatingStick) {
    showControls(true);
    send({mouse(true, 300, 500)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
    ASSERT_TRUE(input->pointerStick());
    send({motion(340, 500)});
    frame();
    EXPECT_NEAR(stick().x, 0.5f, 1e-4);
    EXPECT_NEAR(stick().y, 0.0f, 1e-4);
    send({motion(300, 100)});  // far up the screen: full forward, no further
    frame();
    EXPECT_NEAR(stick().x, 0.0f, 1e-4);
    EXPECT_NEAR(stick().y, 1.0f, 1e-4);
    send({mouse(false, 300, 100)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
    EXPECT_FALSE(input->pointerStick());
}

// Window points of the fixture: the 3D view, the on-screen Attack and Sprint buttons, and the
// menu's Play and Options buttons.
constexpr SDL_Point kView{300, 500};
constexpr SDL_Point kAttack{1140, 610};
constexpr SDL_Point kSprint{940, 610};
constexpr SDL_Point kPlay{640, 360};
constexpr SDL_Point kOptions{640, 560};

struct TwoFingerCase {
    const char* what;
    SDL_Point first, second;  // where fingers 1 and 2 go down, in this order
    SDL_FingerID stickFinger;
    const char* button;  // what the other finger presses
    bool held;           // pressed in every frame it is held, not once
};

TEST_F(SdlInputTest, OneFingerSteersWhileAnotherPressesAButton) {
    showControls(true);
    for (const TwoFingerCase& c :
         {TwoFingerCase{"stick, then Attack", kView, kAttack, 1, "Attack", false},
          TwoFingerCase{"Sprint, then stick", kSprint, kView, 2, "Sprint", true},
          TwoFingerCase{"Attack, then stick", kAttack, kView, 2, "Attack", false}}) {
        SCOPED_TRACE(c.what);
        const SDL_FingerID other = c.stickFinger == 1 ? 2 : 1;
        const SDL_Point button = c.stickFinger == 1 ? c.second : c.first;
        send({touch(SDL_FINGERDOWN, 1, c.first.x, c.first.y),
              touch(SDL_FINGERDOWN, 2, c.second.x, c.second.y),
              touch(SDL_FINGERMOTION, c.stickFinger, kView.x + 40, kView.y)});
        frame();
        // Both in the same frame.
        EXPECT_NEAR(stick().x, 0.5f, 1e-4);
        EXPECT_NEAR(stick().y, 0.0f, 1e-4);
        EXPECT_TRUE(world.input().wasPressed(c.button));
        const auto drawn = input->pointerStick();
        ASSERT_TRUE(drawn);
        EXPECT_NEAR(drawn->origin.x, 300.0f, 1e-3);
        EXPECT_NEAR(drawn->origin.y, 220.0f, 1e-3);  // y up
        EXPECT_NEAR(drawn->knob.x, 340.0f, 1e-3);
        // Lifting the stick's finger lets the stick go; the other finger stays on its button.
        send({touch(SDL_FINGERUP, c.stickFinger, kView.x + 40, kView.y)});
        frame();
        EXPECT_EQ(stick(), Vec2(0, 0));
        EXPECT_FALSE(input->pointerStick());
        EXPECT_EQ(world.input().wasPressed(c.button), c.held);
        send({touch(SDL_FINGERUP, other, button.x, button.y)});
        frame();
        EXPECT_TRUE(pressed().empty());
    }
}

TEST_F(SdlInputTest, TheFirstFingerOnTheViewHoldsTheStick) {
    showControls(true);
    send({touch(SDL_FINGERDOWN, 1, 300, 500), touch(SDL_FINGERDOWN, 2, 200, 200),
          touch(SDL_FINGERMOTION, 2, 200, 100), touch(SDL_FINGERMOTION, 1, 300, 460)});
    frame();
    EXPECT_NEAR(stick().x, 0.0f, 1e-4);
    EXPECT_NEAR(stick().y, 0.5f, 1e-4);
    // Its release lets go of the stick: the finger still down does not take it over.
    send({touch(SDL_FINGERUP, 1, 300, 460), touch(SDL_FINGERMOTION, 2, 260, 100)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
    EXPECT_FALSE(input->pointerStick());
    // The next finger on the view does.
    send({touch(SDL_FINGERDOWN, 3, 500, 500), touch(SDL_FINGERMOTION, 3, 460, 500)});
    frame();
    EXPECT_NEAR(stick().x, -0.5f, 1e-4);
}

struct LiftCase {
    const char* what;
    SDL_Point liftedAt;
    std::vector<int> hits;
};

TEST_F(SdlInputTest, AFingerClicksOnlyTheButtonItIsLiftedFrom) {
    for (const LiftCase& c : {LiftCase{"over the button", {645, 365}, {1}},
                              LiftCase{"over another button", kOptions, {}},
                              LiftCase{"over the view", {100, 100}, {}}}) {
        SCOPED_TRACE(c.what);
        hits().clear();
        send({touch(SDL_FINGERDOWN, 4, kPlay.x, kPlay.y),
              touch(SDL_FINGERMOTION, 4, c.liftedAt.x, c.liftedAt.y)});
        frame();
        EXPECT_TRUE(hits().empty());
        EXPECT_EQ(input->pressedButton(), at("/Menu/Play").getComponent<Button>());
        send({touch(SDL_FINGERUP, 4, c.liftedAt.x, c.liftedAt.y)});
        frame();
        EXPECT_EQ(hits(), c.hits);
        EXPECT_EQ(input->pressedButton(), nullptr);
    }
    // Two fingers on two buttons: each clicks its own, and the one pressed last is drawn
    // pressed.
    hits().clear();
    send({touch(SDL_FINGERDOWN, 1, kPlay.x, kPlay.y),
          touch(SDL_FINGERDOWN, 2, kOptions.x, kOptions.y)});
    frame();
    EXPECT_EQ(input->pressedButton(), at("/Menu/Options").getComponent<Button>());
    send({touch(SDL_FINGERUP, 2, kOptions.x, kOptions.y)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2}));
    EXPECT_EQ(input->pressedButton(), at("/Menu/Play").getComponent<Button>());
    send({touch(SDL_FINGERUP, 1, kPlay.x, kPlay.y)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2, 1}));
}

TEST_F(SdlInputTest, SdlsCopiesOfTouchesAndClicksAreIgnored) {
    // A tap as SDL reports it: the finger, and the same touch again as the mouse.
    send({touch(SDL_FINGERDOWN, 1, kPlay.x, kPlay.y),
          mouse(true, kPlay.x, kPlay.y, SDL_TOUCH_MOUSEID),
          touch(SDL_FINGERUP, 1, kPlay.x, kPlay.y),
          mouse(false, kPlay.x, kPlay.y, SDL_TOUCH_MOUSEID)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1}));
    // A click as SDL can report it: the mouse, and the mouse again as a finger.
    send({mouse(true, kPlay.x, kPlay.y),
          touch(SDL_FINGERDOWN, 0, kPlay.x, kPlay.y, SDL_MOUSE_TOUCHID),
          mouse(false, kPlay.x, kPlay.y),
          touch(SDL_FINGERUP, 0, kPlay.x, kPlay.y, SDL_MOUSE_TOUCHID)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1, 1}));
    // The copies alone click nothing and steer nothing.
    send({mouse(true, kPlay.x, kPlay.y, SDL_TOUCH_MOUSEID),
          mouse(false, kPlay.x, kPlay.y, SDL_TOUCH_MOUSEID),
          mouse(true, kView.x, kView.y, SDL_TOUCH_MOUSEID),
          motion(kView.x + 40, kView.y, SDL_TOUCH_MOUSEID),
          touch(SDL_FINGERDOWN, 0, kView.x, kView.y, SDL_MOUSE_TOUCHID),
          touch(SDL_FINGERMOTION, 0, kView.x, kView.y - 40, SDL_MOUSE_TOUCHID)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{1, 1}));
    EXPECT_EQ(stick(), Vec2(0, 0));
    EXPECT_FALSE(input->pointerStick());
}

TEST_F(SdlInputTest, GamepadSteersStrikesAndGoesBack) {
    showControls(true);
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)});
    frame();
    EXPECT_NEAR(stick().x, 1.0f, 1e-4);
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)});
    frame();
    EXPECT_NEAR(stick().x, 0.0f, 1e-4);
    EXPECT_NEAR(stick().y, 1.0f, 1e-4);  // SDL's up is negative
    // Halfway past the dead zone is half speed; a slight push inside it is none.
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0), padAxis(SDL_CONTROLLER_AXIS_LEFTX, -19660)});
    frame();
    EXPECT_NEAR(stick().x, -0.5f, 1e-3);
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTX, 6000)});
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));

    send({padButton(SDL_CONTROLLER_BUTTON_A, true), padButton(SDL_CONTROLLER_BUTTON_X, true),
          padButton(SDL_CONTROLLER_BUTTON_Y, true)});
    frame();
    EXPECT_EQ(pressed(), (Buttons{"Attack", "Super1", "Super2"}));
    send({padButton(SDL_CONTROLLER_BUTTON_B, true), padButton(SDL_CONTROLLER_BUTTON_START, true)});
    frame();
    EXPECT_TRUE(world.input().backPressed);
    EXPECT_EQ(hits(), (std::vector<int>{9}));
    send({padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true)});
    frame();
    frame();
    EXPECT_TRUE(world.input().wasPressed("Sprint"));
    // A pad that goes away mid-press leaves nothing held.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 7;
    send({removed});
    frame();
    EXPECT_FALSE(world.input().wasPressed("Sprint"));
    EXPECT_FALSE(input->rumble());  // no pad to rumble
}

TEST_F(SdlInputTest, GamepadMovesTheMenuFocusOneStepPerPush) {
    send({padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true)});
    frame();
    EXPECT_EQ(focus.focused()->object().name(), "Options");
    send({padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false)});
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768)});
    frame();
    frame();
    EXPECT_EQ(focus.focused()->object().name(), "Play");
    EXPECT_EQ(stick(), Vec2(0, 0));  // in the menu the stick moves the focus only
    // Back to the centre, then down: the next step.
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    frame();
    send({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767)});
    frame();
    EXPECT_EQ(focus.focused()->object().name(), "Options");
    send({padButton(SDL_CONTROLLER_BUTTON_A, true)});
    frame();
    EXPECT_EQ(hits(), (std::vector<int>{2}));
}

TEST_F(SdlInputTest, ReleaseAllForgetsWhatWasHeld) {
    showControls(true);
    send({key(SDL_SCANCODE_W, true), key(SDL_SCANCODE_LSHIFT, true), mouse(true, 300, 500),
          motion(340, 500), touch(SDL_FINGERDOWN, 1, kSprint.x, kSprint.y)});
    frame();
    EXPECT_TRUE(world.input().wasPressed("Sprint"));
    // A finger that went down since the last frame is forgotten too.
    send({touch(SDL_FINGERDOWN, 2, kAttack.x, kAttack.y)});
    input->releaseAll();
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
    EXPECT_TRUE(pressed().empty());
    // The releases that do come later are no harm, and the next finger on the view steers.
    send({touch(SDL_FINGERUP, 1, kSprint.x, kSprint.y), motion(300, 100),
          touch(SDL_FINGERDOWN, 3, 500, 500), touch(SDL_FINGERMOTION, 3, 540, 500)});
    frame();
    EXPECT_NEAR(stick().x, 0.5f, 1e-4);
    EXPECT_TRUE(pressed().empty());
}

}  // namespace
}  // namespace tp
