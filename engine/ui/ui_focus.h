// Keyboard and gamepad focus: which button of the open panels confirm would press. Arrows or
// the d-pad move it between the interactable buttons on screen; the renderer outlines it.
//
// When focus takes the arrows (checked afresh at every call, so it follows panels as they
// open and close):
//   1. A panel with buttons is open: while a visible panel (an object marked as a panel in the
//      scene data, active, every canvas above it enabled) holds visible, active, interactable
//      Buttons, focus moves among the buttons of the topmost such panel only: the one drawn
//      last (highest canvas sortOrder, then latest in hierarchy order). The level's own
//      controls under it wait, so a paused or finished level is worked with the keys alone.
//   2. A scene without player controls: while the world holds no OnScreenButton at all,
//      shown or hidden (the main menu, wolf and level selection), focus moves among every
//      visible, active, interactable Button.
//   3. Otherwise a level is loaded: focus is off, focusedButton() answers nullptr, and the
//      arrows, the d-pad and confirm belong to the game (they steer and strike). This holds
//      while the level's controls are hidden too (its countdown, the pause after a task, a
//      cut scene), so a button of its HUD never takes the keys.
// The position compared is the centre of the rectangle the button is drawn in (elementRect in
// engine/ui/layout.h), in UI screen units.
//
// While focus is on, the focused button is the one moved to last if it is still reachable,
// else the first reachable one in reading order (top row first, then left to right; equal
// positions keep drawing order). Using the pointer hides the focus until the next arrow or
// confirm; that key only shows it again (nothing moves or clicks), so a keyboard player sees
// where they are before acting.
//
// Main thread only. Cost: every call walks the world's objects once.
#pragma once

#include <memory>
#include <vector>

#include "engine/math.h"

namespace tp {

class Button;
class Component;
class World;

enum class FocusMove { Left, Right, Up, Down };

// The direction as a unit step in UI screen units (+x right, +y up): what focus moves along,
// and what a steering key held while focus is off adds to the joystick.
Vec2 unitOf(FocusMove direction);

class UiFocus {
  public:
    // Becomes the focus that focusedButton() answers with until it is destroyed, when the one
    // it replaced comes back (destroy them in reverse order). The world must outlive it.
    explicit UiFocus(World& world);
    ~UiFocus();
    UiFocus(const UiFocus&) = delete;
    UiFocus& operator=(const UiFocus&) = delete;

    // True when focus takes the arrows and confirm now (rules 1 and 2 above).
    bool active() const;
    // The buttons focus can reach now, in drawing order; empty while it is off.
    std::vector<Button*> candidates() const;
    // The focused button now; nullptr while focus is off or hidden by the pointer.
    Button* focused() const;

    // Moves to the nearest reachable button in the direction: the one whose centre lies
    // furthest ahead least, a sideways offset counting twice. With none in that direction the
    // focus stays. Returns true when focus took the key (it was on), false when the key
    // belongs to the game.
    bool move(FocusMove direction);
    // Clicks the focused button through Clickable::click. Returns true when focus took the
    // key, whether or not the button reacted.
    bool confirm();
    // The pointer was used: focus hides until the next move or confirm.
    void pointerUsed() { hidden_ = true; }
    bool hidden() const { return hidden_; }
    const World& world() const { return world_; }

  private:
    World& world_;
    UiFocus* previous_;
    std::weak_ptr<Component> focused_;
    bool hidden_ = false;
};

// True while the player's on-screen controls are showing (a visible, active, enabled
// OnScreenButton) and no panel is (an object marked as a panel, visible, with buttons or
// without): the moments in which the player's stick and buttons act on a level. Cost: one
// walk over the world's objects.
bool playerControlsLive(const World& world);

// The focused button of the world's current UiFocus, or nullptr when none is (no UiFocus for
// this world, focus off, or the pointer was used last).
Button* focusedButton(const World& world);

}  // namespace tp
