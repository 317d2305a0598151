// What every key and gamepad button does: one small table each, so a control is changed in
// one line. Button names are the ones the game's components poll through the current Joystick
// (platform/joystick.h) and the scenes' OnScreenButtons carry ("Attack", "Sprint", "Super1"...).
//
// Keyboard: WASD steer; the arrows steer while a level is in play and move the UI focus over
// panels and menus (engine/ui/ui_focus.h); Space confirms the focus or else strikes; J strikes;
// Enter confirms; Shift held sprints; 1 and 2 (or K and L) fire the two super attacks; Escape
// is the back key; P pauses.
// Gamepad: the left stick steers (and moves the focus), the d-pad moves the focus (or steers),
// A confirms or strikes, B and Back are the back key, X and Y the two super attacks, the right
// shoulder held sprints, Start pauses.
// Every button named here is one the shipped levels' controls carry (a test holds them to it).
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/ui/ui_focus.h"

namespace tp {

enum class InputCommand {
    Steer,           // held: pushes the stick towards `direction`
    Navigate,        // the focus moves towards `direction` while it is on, else as Steer
    Confirm,         // clicks the focused button (nothing while focus is off)
    ConfirmOrPress,  // Confirm while the focus is on, else presses `button`
    Press,           // presses `button` once per key press
    Hold,            // presses `button` in every frame it is held
    Back,            // the device's back key
    Pause,           // the level's Pause button (Resume on the pause panel)
};

struct InputBinding {
    int code;  // SDL_Scancode for keys, SDL_GameControllerButton for pads
    InputCommand command;
    FocusMove direction = FocusMove::Up;  // Steer and Navigate; Up is forward
    const char* button = nullptr;         // Press, Hold and ConfirmOrPress
};

std::span<const InputBinding> keyBindings();
std::span<const InputBinding> gamepadBindings();

// The binding of a key or a pad button, or nullptr when it does nothing.
const InputBinding* findKeyBinding(int scancode);
const InputBinding* findGamepadBinding(int button);

// True when the named button is held rather than pressed ("Sprint"): a pointer held on its
// on-screen button presses it in every frame, as the key does.
bool isHeldButton(std::string_view button);

}  // namespace tp
