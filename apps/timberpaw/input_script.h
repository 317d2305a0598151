// Input scripts: timed player actions for headless runs, one per line.
//
//   # comment
//   0.5  click /Canvas/PrivacyPanel/AcceptButton   click the button at an object path
//   1.0  back                                      press the back key
//   2.0  joystick 0 1 1.5                          hold the joystick at (x, y) for 1.5 s
//   2.0  joystick 0 1                              hold it until the next joystick line
//   4.0  button Attack                             press a named on-screen button
//   5.0  look 90 -10                               orbit the camera 90 degrees right, 10 down
//   5.5  zoom 2                                    two wheel steps closer (negative: away)
//   9.0  quit                                      quit the game
//
// Times are simulated seconds since start, unscaled (a frozen game still reads its script);
// lines may come in any order and run in time order, ties in file order. Joystick values lie
// in -1..1.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/result.h"

namespace tp {

struct InputAction {
    enum class Kind { Click, Back, Joystick, Button, Look, Zoom, Quit };
    double time = 0;
    Kind kind = Kind::Quit;
    std::string target;    // object path (Click) or button name (Button)
    float x = 0, y = 0;    // Joystick; Look (degrees); Zoom (x, wheel steps)
    double duration = -1;  // Joystick: seconds to hold, -1 until the next joystick action
    int line = 0;
};

const char* inputActionName(InputAction::Kind kind);

// Parses a script; the label names the file in errors ("script.txt:3: ...").
Result<std::vector<InputAction>> parseInputScript(std::string_view text, const std::string& label);
Result<std::vector<InputAction>> readInputScript(const std::filesystem::path& path);

}  // namespace tp
