// SdlInput: the window's keyboard, mouse, touch and game controllers, fed into the world the
// same way the headless input script feeds it: the stick direction and the named button
// presses of its InputState (read by the game through the current Joystick), the back key,
// and clicks through Clickable. What each key and pad button does is in input_bindings.h.
//
// Events are taken by handle() between frames and acted on at the start of the next frame (a
// pre-frame hook of the world), after the world has cleared the previous frame's presses, so
// a key press lasts exactly one frame, like a scripted one, and every click happens inside a
// frame. The stick direction written is the sum of the held steering keys, the pads' left
// sticks and the pointer's floating stick, each component clamped to -1..1; it is written only
// when it changes, so a script's joystick line and the devices can take turns.
//
// The UI focus (engine/ui/ui_focus.h), when given, decides the arrows, the d-pad, the left
// stick and confirm: while it is on they move and confirm the focus; while it is off (a level
// in play) they steer and strike.
//
// Pointers: the mouse and every finger on a touch screen, each on its own, so one thumb can
// steer while the other strikes. SDL also reports the first finger as the mouse and can report
// the mouse as a finger; those copies are ignored, so each touch and click is taken once. A
// press on a UI element finds it with pointerTarget(). An on-screen action button is pressed at
// once, and "Sprint" again in every frame the pointer that pressed it stays on it; any other
// button is clicked when the pointer that pressed it is released over the same button; a plain
// panel only catches the press. A press on no UI at all starts the floating stick, unless
// another pointer holds it already (one stick at a time): dragging kStickRadius UI units from
// the press point is full deflection, and releasing that pointer lets go of it. Pointer
// positions become UI screen points through the renderer's own mapping (screenFromFramebuffer),
// so what is hit is what is drawn.
//
// The camera: dragging with the right mouse button orbits it (kMouseDegreesPerPixel), the
// wheel zooms it, and the pads' right sticks (same dead zone as the left) orbit it while held;
// they go to the InputState's look, zoom and lookStick.
//
// Gamepads (SDL_GameController, with SDL's controller database) come and go at any time. The
// hint SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS is set, so pads keep working while the window
// has no focus (a window under a bare X server never gets it). rumble() shakes the pad used
// last: the app hands it to the device services as their vibration.
//
// Main thread only; the world (and the focus) must outlive it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/sdl_input/input_bindings.h"
#include "engine/math.h"
#include "engine/ui/ui_focus.h"

union SDL_Event;
struct _SDL_GameController;

namespace tp {

class Button;
class Component;
class SceneObject;
class World;

class SdlInput {
  public:
    // Drag from the press point to full deflection of the pointer's stick, in UI screen units
    // (engine/ui/layout.h: 1280 x 720 of them fit the window).
    static constexpr float kStickRadius = 80.0f;
    // The left stick's dead zone, as a share of full deflection.
    static constexpr float kStickDeadZone = 0.2f;
    // Degrees the camera orbits per window pixel of a right-button drag.
    static constexpr float kMouseDegreesPerPixel = 0.3f;

    // focus may be nullptr: the arrows and confirm then always go to the game.
    SdlInput(World& world, UiFocus* focus);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Starts SDL's game-controller support; pads already plugged in arrive as added events.
    // False (logged once) when SDL cannot: keyboard and pointer still work.
    bool openGamepads();
    // Takes one event. Returns true when it was input this class used or swallowed.
    bool handle(const SDL_Event& event);
    // Forgets every held key, button, pointer press and finger (the window lost focus: the
    // releases would never arrive).
    void releaseAll();

    // Rumbles the pad that was used last (or the first one open). True when a pad took it.
    bool rumble(float strength = 0.75f, int milliseconds = 250);
    int gamepadCount() const { return static_cast<int>(pads_.size()); }

    // The floating stick while a pointer drags it: where that pointer was pressed and where it
    // is, in UI screen units (y up). The window draws it.
    struct PointerStick {
        Vec2 origin;
        Vec2 knob;
    };
    std::optional<PointerStick> pointerStick() const;
    // The UI button held down now (drawn pressed), or nullptr; of several, the one pressed
    // last.
    Button* pressedButton() const;

  private:
    // A pointer: a touch device and one of its fingers, as SDL numbers them, or the mouse.
    using PointerId = std::pair<std::int64_t, std::int64_t>;
    // An event kept for the next frame.
    struct Intent {
        enum class Kind { Command, PointerDown, PointerUp };
        Kind kind = Kind::Command;
        const InputBinding* binding = nullptr;  // Command
        Vec2 point{0, 0};                       // pointer events, UI screen units
        PointerId pointer{};                    // pointer events
    };
    // What a pointer's press does, from the frame that took it until its release.
    struct Press {
        PointerId pointer{};
        std::weak_ptr<SceneObject> button;    // a button waiting for the release
        std::weak_ptr<Component> heldAction;  // an on-screen "Sprint" held down
    };
    struct Pad {
        _SDL_GameController* controller = nullptr;  // nullptr: not opened by us
        Vec2 raw{0, 0};                             // left stick, -1..1, y forward
        Vec2 look{0, 0};                            // right stick, -1..1, y up
        std::set<int> held;                         // buttons held
        bool navigationArmed = true;                // the stick came back since its last move
    };

    bool pointerPressed(PointerId pointer, bool down, Vec2 point);
    bool pointerMoved(PointerId pointer, Vec2 point);
    std::optional<Press> takePress(PointerId pointer);

    void frame();
    void run(const Intent& intent);
    void runCommand(const InputBinding& binding);
    void navigateWithSticks();
    void pressHeld();
    Vec2 deviceDirection(bool focusOn) const;
    bool focusOn() const { return focus_ != nullptr && focus_->active(); }
    void closePad(int instance);

    World& world_;
    UiFocus* focus_;
    int hook_ = 0;
    bool padsOpen_ = false;
    std::vector<Intent> pending_;
    std::set<int> heldKeys_;   // scancodes
    std::map<int, Pad> pads_;  // by joystick instance id
    int lastPad_ = -1;
    std::map<PointerId, Vec2> touching_;   // the pointers held down now, and where they are
    std::vector<Press> presses_;           // in the order they were taken
    std::optional<PointerId> stickOwner_;  // the pointer holding the floating stick
    Vec2 stickOrigin_{0, 0};
    Vec2 lastWritten_{0, 0};
    bool lookDrag_ = false;  // the right mouse button is held
    Vec2 pendingLook_{0, 0};
    float pendingZoom_ = 0;
    Vec2 lastLookStick_{0, 0};
};

}  // namespace tp
