// The player's movement stick and named action buttons as the game reads them, whatever device
// drives them: the on-screen joystick and buttons, a keyboard, a gamepad or the headless input
// script. An implementation answers for the current frame only.
//
// Directions: x is right, y is forward, each within -1..1 (a full diagonal may reach length
// sqrt(2); readers that want a unit disc clamp the length themselves).
// Button names are exact and case-sensitive ("Attack", "Sprint", "Super"). A button that was
// disabled keeps being disabled until it is enabled again: its presses are not reported.
// Main thread only.
#pragma once

#include <array>
#include <string_view>

#include "engine/math.h"

namespace tp {

// Every button the game's components poll and its controls press; an input script's "button"
// line names one of them.
inline constexpr std::array<std::string_view, 4> kButtonNames = {"Attack", "Sprint", "Super1",
                                                                 "Super2"};

class Joystick {
  public:
    virtual ~Joystick() = default;

    // This frame's stick direction, each component within -1..1.
    virtual Vec2 direction() const = 0;
    // True when the button was pressed this frame and is enabled.
    virtual bool wasPressed(std::string_view button) const = 0;
    // Every button starts enabled.
    virtual void setButtonEnabled(std::string_view button, bool enabled) = 0;
    virtual bool buttonEnabled(std::string_view button) const = 0;
};

}  // namespace tp
