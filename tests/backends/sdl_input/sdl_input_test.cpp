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
SDL_Event mouse(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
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
          KeyCase{SDL_SCANCODE_3, "Super3"}, KeyCase{SDL_SCANCODE_K, "Super1"},
          KeyCase{SDL_SCANCODE_L, "Super2"}}) {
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
    send({key(SDL_SCANCODE_F5, true)});
    frame();
    EXPECT_TRUE(pressed().empty());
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

TEST_F(SdlInputTest, EscapeIsTheBackKeyAndPPressesThePauseButton) {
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
          motion(340, 500)});
    frame();
    EXPECT_TRUE(world.input().wasPressed("Sprint"));
    input->releaseAll();
    frame();
    EXPECT_EQ(stick(), Vec2(0, 0));
    EXPECT_FALSE(world.input().wasPressed("Sprint"));
}

}  // namespace
}  // namespace tp
