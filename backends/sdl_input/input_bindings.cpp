/*
 * Keeps two compile-time tables, one for keys and one for pad buttons, and answers each lookup by
 * scanning a table from the top. Callers get views of the tables or pointers into them, which stay
 * valid for the whole run, so a queued input can hold on to its binding. The name query goes the
 * other way, from a button name to the rows that carry it.
 */
#include "backends/sdl_input/input_bindings.h"

#include <SDL.h>

#include <array>

namespace tp {

namespace {

using C = InputCommand;
using F = FocusMove;

// Rows are filled by position, so one that names a button must also give a direction; F::Up is
// only filler there, since the direction is read for Steer and Navigate alone.
constexpr std::array kKeys{
    InputBinding{SDL_SCANCODE_W, C::Steer, F::Up},
    InputBinding{SDL_SCANCODE_S, C::Steer, F::Down},
    InputBinding{SDL_SCANCODE_A, C::Steer, F::Left},
    InputBinding{SDL_SCANCODE_D, C::Steer, F::Right},
    InputBinding{SDL_SCANCODE_UP, C::Navigate, F::Up},
    InputBinding{SDL_SCANCODE_DOWN, C::Navigate, F::Down},
    InputBinding{SDL_SCANCODE_LEFT, C::Navigate, F::Left},
    InputBinding{SDL_SCANCODE_RIGHT, C::Navigate, F::Right},
    InputBinding{SDL_SCANCODE_SPACE, C::ConfirmOrPress, F::Up, "Attack"},
    InputBinding{SDL_SCANCODE_J, C::Press, F::Up, "Attack"},
    InputBinding{SDL_SCANCODE_RETURN, C::Confirm},
    InputBinding{SDL_SCANCODE_KP_ENTER, C::Confirm},
    InputBinding{SDL_SCANCODE_LSHIFT, C::Hold, F::Up, "Sprint"},
    InputBinding{SDL_SCANCODE_RSHIFT, C::Hold, F::Up, "Sprint"},
    InputBinding{SDL_SCANCODE_1, C::Press, F::Up, "Super1"},
    InputBinding{SDL_SCANCODE_2, C::Press, F::Up, "Super2"},
    InputBinding{SDL_SCANCODE_K, C::Press, F::Up, "Super1"},
    InputBinding{SDL_SCANCODE_L, C::Press, F::Up, "Super2"},
    InputBinding{SDL_SCANCODE_ESCAPE, C::Back},
    InputBinding{SDL_SCANCODE_P, C::Pause},
};

// Kept apart from the keys because SDL's two numberings overlap: SDL_SCANCODE_A and
// SDL_CONTROLLER_BUTTON_BACK are both 4.
constexpr std::array kPadButtons{
    InputBinding{SDL_CONTROLLER_BUTTON_DPAD_UP, C::Navigate, F::Up},
    InputBinding{SDL_CONTROLLER_BUTTON_DPAD_DOWN, C::Navigate, F::Down},
    InputBinding{SDL_CONTROLLER_BUTTON_DPAD_LEFT, C::Navigate, F::Left},
    InputBinding{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, C::Navigate, F::Right},
    InputBinding{SDL_CONTROLLER_BUTTON_A, C::ConfirmOrPress, F::Up, "Attack"},
    InputBinding{SDL_CONTROLLER_BUTTON_B, C::Back},
    InputBinding{SDL_CONTROLLER_BUTTON_BACK, C::Back},
    InputBinding{SDL_CONTROLLER_BUTTON_X, C::Press, F::Up, "Super1"},
    InputBinding{SDL_CONTROLLER_BUTTON_Y, C::Press, F::Up, "Super2"},
    InputBinding{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, C::Hold, F::Up, "Sprint"},
    InputBinding{SDL_CONTROLLER_BUTTON_START, C::Pause},
};

const InputBinding* find(std::span<const InputBinding> table, int code) {
    // Iterates by reference because the address of the row is returned; the first row with a code
    // wins, so a second one would never be reached.
    for (const InputBinding& b : table)
        if (b.code == code) return &b;
    return nullptr;
}

}  // namespace

std::span<const InputBinding> keyBindings() {
    return kKeys;
}

std::span<const InputBinding> gamepadBindings() {
    return kPadButtons;
}

const InputBinding* findKeyBinding(int scancode) {
    return find(kKeys, scancode);
}

const InputBinding* findGamepadBinding(int button) {
    return find(kPadButtons, button);
}

bool isHeldButton(std::string_view button) {
    // The command is tested before the name: many rows have a null name, which must not be
    // compared, so a Hold row always needs one.
    for (const auto table : {keyBindings(), gamepadBindings()})
        for (const InputBinding& b : table)
            if (b.command == InputCommand::Hold && button == b.button) return true;
    return false;
}

}  // namespace tp
