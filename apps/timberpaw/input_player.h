// Plays an input script into the running game: each frame, the actions that are due go into
// the world's input state (joystick, buttons, back key), clicks reach the Clickable at their
// object path, and quit ends the run. Every action is traced as "input".
#pragma once

#include <cstddef>
#include <vector>

#include "apps/timberpaw/input_script.h"

namespace tp {

class World;

class InputPlayer {
  public:
    InputPlayer(World& world, std::vector<InputAction> actions);
    ~InputPlayer();
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;
    bool finished() const { return next_ >= actions_.size(); }

  private:
    void frame();
    void run(const InputAction& action);

    World& world_;
    std::vector<InputAction> actions_;
    std::size_t next_ = 0;
    double joystickUntil_ = -1;
    int hook_ = 0;
};

}  // namespace tp
