// The current joystick: the one the game's components read (the player's wolf, the level's
// tutorial). The app sets an InputJoystick over its world; tests set their own. Not owned.
// With none set, joystick() answers with an idle joystick that never moves and reports no
// presses, so readers never check for null. Main thread only.
#pragma once

#include "platform/joystick.h"

namespace tp {

// Makes joystick current (nullptr for the idle one).
void setJoystick(Joystick* joystick);
// Never null.
Joystick* joystick();

// Makes a joystick current for its lifetime and then puts the previous one back.
class JoystickScope {
  public:
    explicit JoystickScope(Joystick& joystick);
    ~JoystickScope();
    JoystickScope(const JoystickScope&) = delete;
    JoystickScope& operator=(const JoystickScope&) = delete;

  private:
    Joystick* previous_;
};

}  // namespace tp
