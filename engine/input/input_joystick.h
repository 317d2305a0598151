// InputJoystick: the Joystick (platform/joystick.h) over a world's InputState, which the
// window's devices, the on-screen buttons and the input script all write. It adds what the
// input state lacks: buttons the game switched off are not reported.
// Main thread only; the world must outlive it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/joystick.h"

namespace tp {

class World;

class InputJoystick final : public Joystick {
  public:
    explicit InputJoystick(World& world) : world_(world) {}

    // The input state's direction, each component clamped to -1..1 (not a number counts as 0).
    Vec2 direction() const override;
    bool wasPressed(std::string_view button) const override;
    void setButtonEnabled(std::string_view button, bool enabled) override;
    bool buttonEnabled(std::string_view button) const override;

  private:
    World& world_;
    std::vector<std::string> disabled_;
};

}  // namespace tp
