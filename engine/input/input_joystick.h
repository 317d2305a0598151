// InputJoystick: the Joystick (platform/joystick.h) over a world's InputState, which the
// window's devices, the on-screen buttons and the input script all write. It adds what the
// input state lacks: buttons the game switched off are not reported.
//
// With Gate::PlayerControls (the game's own joystick) the input reaches the game only while
// the player's controls are live (playerControlsLive in engine/ui/ui_focus.h: the level's
// on-screen controls show and no panel does). At other times the stick reads (0, 0) and no
// button is pressed, whatever the keyboard, a gamepad, the pointer or the input script
// send: hidden controls are switched-off controls, through a story, a countdown, the pause
// after a task, a cut scene, the moments before the failed panel or any dialog. The gate is
// looked at once per frame, at the first question of the frame.
// Main thread only; the world must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/joystick.h"

namespace tp {

class World;

class InputJoystick final : public Joystick {
  public:
    enum class Gate {
        None,            // every input is reported
        PlayerControls,  // only while the player's controls are live
    };

    explicit InputJoystick(World& world, Gate gate = Gate::None) : world_(world), gate_(gate) {}

    // The input state's direction, each component clamped to -1..1 (not a number counts as 0).
    Vec2 direction() const override;
    bool wasPressed(std::string_view button) const override;
    void setButtonEnabled(std::string_view button, bool enabled) override;
    bool buttonEnabled(std::string_view button) const override;

  private:
    // True when this frame's input reaches the game.
    bool open() const;

    World& world_;
    Gate gate_;
    std::vector<std::string> disabled_;
    mutable std::int64_t gateFrame_ = -1;
    mutable bool gateOpen_ = true;
};

}  // namespace tp
