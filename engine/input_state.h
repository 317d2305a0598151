// The player's input as the game sees it, whatever device it came from: the on-screen
// joystick's direction, named on-screen buttons pressed this frame, and the back key. The
// window's keyboard, mouse and gamepads and the headless input script all write here.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace tp {

struct InputState {
    Vec2 joystick{0, 0};                      // x right, y forward; each -1..1
    bool backPressed = false;                 // this frame
    std::vector<std::string> pressedButtons;  // this frame
    // The gameplay camera's orbit: look is degrees to turn this frame (x right, y up; a mouse
    // drag or a script's look line), lookStick a held stick (each -1..1, the pad's right
    // stick), zoom wheel steps this frame (positive closer).
    Vec2 look{0, 0};
    Vec2 lookStick{0, 0};
    float zoom = 0;

    bool wasPressed(std::string_view button) const {
        return std::find(pressedButtons.begin(), pressedButtons.end(), button) !=
               pressedButtons.end();
    }
    void press(std::string button) { pressedButtons.push_back(std::move(button)); }
    // Called by the runtime at the start of every frame: presses last one frame.
    void beginFrame() {
        backPressed = false;
        pressedButtons.clear();
        look = {0, 0};
        zoom = 0;
    }
};

}  // namespace tp
