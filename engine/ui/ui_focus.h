// Keyboard and gamepad focus: which button of the open panels confirm would press. Arrows or
// the d-pad move it between the interactable buttons on screen; the renderer outlines it.
#pragma once

namespace tp {

class Button;
class World;

// The focused button of the world, or nullptr when none is (no panel with buttons is open, or
// the pointer was used last).
Button* focusedButton(const World& world);

}  // namespace tp
