#include "backends/sdl_input/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "backends/sdl_input/pointer_target.h"
#include "engine/input/on_screen_button.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/screen.h"
#include "engine/world.h"

namespace tp {

namespace {

// The stick moves the focus once when pushed past kNavigatePush and again only after it came
// back below kNavigateRelease, so one push is one step.
constexpr float kNavigatePush = 0.6f;
constexpr float kNavigateRelease = 0.3f;

float axisValue(Sint16 value) {
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

// The dead zone is radial, and the rest of the range is stretched over 0..1 so that a slight
// push past the dead zone is a slow walk rather than a jump.
Vec2 withDeadZone(Vec2 raw) {
    const float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    if (length < SdlInput::kStickDeadZone) return {0, 0};
    const float scaled =
        std::min(1.0f, (length - SdlInput::kStickDeadZone) / (1.0f - SdlInput::kStickDeadZone));
    return raw * (scaled / length);
}

// Window coordinates (top-left origin, in the desktop's screen coordinates) to a point of the
// UI screen: first to framebuffer pixels (the two differ on a scaled desktop), then through the
// same mapping the renderer draws with. Without a window (events made up in code) the
// framebuffer is taken to be the UI screen itself.
Vec2 mouseToScreen(Uint32 windowId, Sint32 x, Sint32 y) {
    const Vec2 screen = Screen::size();
    int framebufferWidth = static_cast<int>(screen.x);
    int framebufferHeight = static_cast<int>(screen.y);
    float sx = 1, sy = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (ww > 0 && wh > 0 && dw > 0 && dh > 0) {
            sx = static_cast<float>(dw) / static_cast<float>(ww);
            sy = static_cast<float>(dh) / static_cast<float>(wh);
            framebufferWidth = dw;
            framebufferHeight = dh;
        }
    }
    // The centre of the pixel under the pointer.
    const Vec2 pixel{(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(y) + 0.5f) * sy};
    return screenFromFramebuffer(pixel, framebufferWidth, framebufferHeight);
}

// A finger's position, 0..1 across the window each way, to a point of the UI screen. The
// framebuffer fills the window, so the finger is at the same share of it, whatever its size in
// pixels; the UI screen's own size stands for it.
Vec2 fingerToScreen(float x, float y) {
    const Vec2 screen = Screen::size();
    return screenFromFramebuffer({x * screen.x, y * screen.y}, Screen::width(), Screen::height());
}

// The mouse among the pointers: the touch device number SDL gives the mouse when it reports it
// as a finger, which no real touch device has.
constexpr std::pair<std::int64_t, std::int64_t> kMouse{SDL_MOUSE_TOUCHID, 0};

}  // namespace

SdlInput::SdlInput(World& world, UiFocus* focus) : world_(world), focus_(focus) {
    hook_ = world_.addHook(World::Phase::PreFrame, [this] { frame(); });
}

SdlInput::~SdlInput() {
    world_.removeHook(hook_);
    for (auto& [id, pad] : pads_)
        if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    if (padsOpen_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlInput::openGamepads() {
    if (padsOpen_) return true;
    // Without this hint SDL drops pad input whenever the window is not focused.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        logWarning(std::string("gamepads unavailable: ") + SDL_GetError());
        return false;
    }
    padsOpen_ = true;
    return true;
}

void SdlInput::closePad(int instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    if (it->second.controller != nullptr) {
        logInfo("gamepad disconnected");
        SDL_GameControllerClose(it->second.controller);
    }
    pads_.erase(it);
    if (lastPad_ == instance) lastPad_ = -1;
}

bool SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const int code = event.key.keysym.scancode;
            const InputBinding* binding = findKeyBinding(code);
            if (binding == nullptr) return false;
            if (event.type == SDL_KEYUP) {
                heldKeys_.erase(code);
                return true;
            }
            // Held keys repeat: only a focus move repeats with them (walking along a row of
            // buttons); a held Attack is one strike.
            if (event.key.repeat != 0 && binding->command != InputCommand::Navigate) return true;
            heldKeys_.insert(code);
            pending_.push_back({Intent::Kind::Command, binding, {}});
            return true;
        }
        // SDL also reports the first finger as the mouse: its finger events are taken instead.
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_RIGHT &&
                event.button.which != SDL_TOUCH_MOUSEID) {
                lookDrag_ = event.type == SDL_MOUSEBUTTONDOWN;
                return true;
            }
            if (event.button.button != SDL_BUTTON_LEFT) return false;
            if (event.button.which == SDL_TOUCH_MOUSEID) return true;
            return pointerPressed(
                kMouse, event.type == SDL_MOUSEBUTTONDOWN,
                mouseToScreen(event.button.windowID, event.button.x, event.button.y));
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return true;
            if (lookDrag_) {
                // Dragging with the right button orbits the camera; down the screen tilts up.
                pendingLook_ += Vec2{static_cast<float>(event.motion.xrel),
                                     -static_cast<float>(event.motion.yrel)} *
                                kMouseDegreesPerPixel;
                return true;
            }
            return pointerMoved(
                kMouse, mouseToScreen(event.motion.windowID, event.motion.x, event.motion.y));
        // And SDL can report the mouse as a finger: its mouse events are taken instead.
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            if (finger.touchId == SDL_MOUSE_TOUCHID) return true;
            const PointerId id{finger.touchId, finger.fingerId};
            const Vec2 point = fingerToScreen(finger.x, finger.y);
            if (event.type == SDL_FINGERMOTION) return pointerMoved(id, point);
            return pointerPressed(id, event.type == SDL_FINGERDOWN, point);
        }
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return true;
            pendingZoom_ += static_cast<float>(
                event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y);
            return true;
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (controller == nullptr) {
                logWarning(std::string("gamepad could not be opened: ") + SDL_GetError());
                return true;
            }
            const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            Pad& pad = pads_[instance];
            if (pad.controller != nullptr) {
                // Already open (SDL reports pads present at start-up as added too): the extra
                // reference goes again.
                SDL_GameControllerClose(controller);
                return true;
            }
            pad.controller = controller;
            const char* name = SDL_GameControllerName(controller);
            logInfo(std::string("gamepad connected: ") + (name != nullptr ? name : "unnamed"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            closePad(event.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Pad& pad = pads_[event.cbutton.which];
            lastPad_ = event.cbutton.which;
            const InputBinding* binding = findGamepadBinding(event.cbutton.button);
            if (event.type == SDL_CONTROLLERBUTTONUP) {
                pad.held.erase(event.cbutton.button);
                return binding != nullptr;
            }
            if (binding == nullptr) return false;
            pad.held.insert(event.cbutton.button);
            pending_.push_back({Intent::Kind::Command, binding, {}});
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad& pad = pads_[event.caxis.which];
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
                pad.raw.x = axisValue(event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
                // SDL's y grows downwards; the game's forward is up.
                pad.raw.y = -axisValue(event.caxis.value);
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) {
                pad.look.x = axisValue(event.caxis.value);
                return true;
            } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) {
                pad.look.y = -axisValue(event.caxis.value);
                return true;
            } else {
                return false;
            }
            if (withDeadZone(pad.raw) != Vec2{0, 0}) lastPad_ = event.caxis.which;
            return true;
        }
        default:
            return false;
    }
}

bool SdlInput::pointerPressed(PointerId pointer, bool down, Vec2 point) {
    if (down) {
        touching_[pointer] = point;
    } else if (touching_.erase(pointer) == 0) {
        return true;  // its press was forgotten (releaseAll) or never came here
    }
    pending_.push_back(
        {down ? Intent::Kind::PointerDown : Intent::Kind::PointerUp, nullptr, point, pointer});
    return true;
}

bool SdlInput::pointerMoved(PointerId pointer, Vec2 point) {
    auto at = touching_.find(pointer);
    if (at == touching_.end()) return false;
    at->second = point;
    return true;
}

std::optional<SdlInput::Press> SdlInput::takePress(PointerId pointer) {
    if (stickOwner_ == pointer) stickOwner_.reset();
    auto it = std::find_if(presses_.begin(), presses_.end(),
                           [&](const Press& press) { return press.pointer == pointer; });
    if (it == presses_.end()) return std::nullopt;
    Press press = std::move(*it);
    presses_.erase(it);
    return press;
}

void SdlInput::releaseAll() {
    heldKeys_.clear();
    for (auto& [id, pad] : pads_) {
        pad.held.clear();
        pad.raw = {0, 0};
        pad.look = {0, 0};
    }
    lookDrag_ = false;
    pendingLook_ = {0, 0};
    touching_.clear();
    presses_.clear();
    stickOwner_.reset();
    // Presses not yet taken would start a stick or hold a button no release ever ends.
    std::erase_if(pending_,
                  [](const Intent& intent) { return intent.kind != Intent::Kind::Command; });
}

bool SdlInput::rumble(float strength, int milliseconds) {
    auto pick = pads_.find(lastPad_);
    if (pick == pads_.end() || pick->second.controller == nullptr)
        pick = std::find_if(pads_.begin(), pads_.end(),
                            [](const auto& entry) { return entry.second.controller != nullptr; });
    if (pick == pads_.end()) return false;
    const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f);
    return SDL_GameControllerRumble(pick->second.controller, level, level,
                                    static_cast<Uint32>(std::max(0, milliseconds))) == 0;
}

std::optional<SdlInput::PointerStick> SdlInput::pointerStick() const {
    if (!stickOwner_) return std::nullopt;
    auto at = touching_.find(*stickOwner_);
    if (at == touching_.end()) return std::nullopt;
    return PointerStick{stickOrigin_, at->second};
}

Button* SdlInput::pressedButton() const {
    for (auto press = presses_.rbegin(); press != presses_.rend(); ++press) {
        const auto pressed = press->button.lock();
        if (pressed != nullptr && touching_.contains(press->pointer))
            return pressed->getComponent<Button>();
    }
    return nullptr;
}

void SdlInput::frame() {
    // Taken first: a click may open a panel, and the intents of this frame were meant for the
    // screen as it was.
    std::vector<Intent> intents;
    intents.swap(pending_);
    for (const Intent& intent : intents)
        run(intent);
    const bool on = focusOn();
    if (on) navigateWithSticks();
    pressHeld();
    const Vec2 direction = deviceDirection(on);
    // The camera's orbit: the mouse drag of this frame, and the right sticks held.
    world_.input().look += pendingLook_;
    world_.input().zoom += pendingZoom_;
    pendingLook_ = {0, 0};
    pendingZoom_ = 0;
    Vec2 lookStick{0, 0};
    for (const auto& [id, pad] : pads_)
        lookStick += withDeadZone(pad.look);
    lookStick = glm::clamp(lookStick, Vec2{-1, -1}, Vec2{1, 1});
    if (lookStick != lastLookStick_) {
        world_.input().lookStick = lookStick;
        lastLookStick_ = lookStick;
    }
    if (direction != lastWritten_) {
        world_.input().joystick = direction;
        lastWritten_ = direction;
    }
}

void SdlInput::run(const Intent& intent) {
    switch (intent.kind) {
        case Intent::Kind::Command:
            runCommand(*intent.binding);
            break;
        case Intent::Kind::PointerDown: {
            if (focus_ != nullptr) focus_->pointerUsed();
            takePress(intent.pointer);  // one whose release never came
            Press press{.pointer = intent.pointer};
            const PointerHit hit = pointerTarget(world_, intent.point);
            if (hit.clickable != nullptr && hit.actionButton != nullptr) {
                // Action buttons act on the press, as a thumb on a touch screen expects.
                clickAll(*hit.clickable);
                if (isHeldButton(hit.actionButton->buttonName()))
                    press.heldAction = hit.actionButton->weak_from_this();
            } else if (hit.clickable != nullptr) {
                press.button = hit.clickable->weak_from_this();
            } else if (hit.element == nullptr && !stickOwner_) {
                stickOwner_ = intent.pointer;
                stickOrigin_ = intent.point;
            }
            presses_.push_back(std::move(press));
            break;
        }
        case Intent::Kind::PointerUp: {
            // A button is clicked only when the pointer is let go over it, so sliding off a
            // button is how the player changes their mind.
            const std::optional<Press> press = takePress(intent.pointer);
            if (auto pressed = press ? press->button.lock() : nullptr) {
                if (pointerTarget(world_, intent.point).clickable == pressed.get())
                    clickAll(*pressed);
            }
            break;
        }
    }
}

void SdlInput::runCommand(const InputBinding& binding) {
    InputState& input = world_.input();
    switch (binding.command) {
        case InputCommand::Steer:
            break;  // read from the held keys each frame
        case InputCommand::Navigate:
            if (focusOn()) focus_->move(binding.direction);
            break;
        case InputCommand::Confirm:
            if (focusOn()) focus_->confirm();
            break;
        case InputCommand::ConfirmOrPress:
            if (focusOn()) {
                focus_->confirm();
            } else {
                input.press(binding.button);
            }
            break;
        case InputCommand::Press:
        case InputCommand::Hold:
            // A hold is pressed here too, so a tap shorter than a frame still counts.
            input.press(binding.button);
            break;
        case InputCommand::Back:
            input.backPressed = true;
            break;
        case InputCommand::Pause:
            // The pause panel is drawn over the level's controls, whose Pause button stays
            // visible under it: while the panel's Resume shows, the key resumes.
            if (Button* resume = findVisibleButton(world_, "ResumeButton")) {
                resume->click();
            } else if (Button* pause = findVisibleButton(world_, "Pause")) {
                pause->click();
            }
            break;
    }
}

void SdlInput::navigateWithSticks() {
    for (auto& [id, pad] : pads_) {
        const Vec2 stick = withDeadZone(pad.raw);
        const float push = std::max(std::abs(stick.x), std::abs(stick.y));
        if (push < kNavigateRelease) pad.navigationArmed = true;
        if (!pad.navigationArmed || push < kNavigatePush) continue;
        pad.navigationArmed = false;
        FocusMove move = FocusMove::Up;
        if (std::abs(stick.x) >= std::abs(stick.y)) {
            move = stick.x > 0 ? FocusMove::Right : FocusMove::Left;
        } else {
            move = stick.y > 0 ? FocusMove::Up : FocusMove::Down;
        }
        focus_->move(move);
    }
}

void SdlInput::pressHeld() {
    InputState& input = world_.input();
    for (int code : heldKeys_) {
        const InputBinding* b = findKeyBinding(code);
        if (b != nullptr && b->command == InputCommand::Hold) input.press(b->button);
    }
    for (const auto& [id, pad] : pads_) {
        for (int button : pad.held) {
            const InputBinding* b = findGamepadBinding(button);
            if (b != nullptr && b->command == InputCommand::Hold) input.press(b->button);
        }
    }
    for (const Press& press : presses_) {
        const auto held = press.heldAction.lock();
        const auto at = touching_.find(press.pointer);
        if (held != nullptr && at != touching_.end() &&
            elementRect(held->object()).contains(at->second))
            static_cast<OnScreenButton&>(*held).click();
    }
}

Vec2 SdlInput::deviceDirection(bool focusOn) const {
    Vec2 sum{0, 0};
    auto add = [&](const InputBinding* b) {
        if (b == nullptr) return;
        if (b->command == InputCommand::Steer || (b->command == InputCommand::Navigate && !focusOn))
            sum += unitOf(b->direction);
    };
    for (int code : heldKeys_)
        add(findKeyBinding(code));
    for (const auto& [id, pad] : pads_) {
        for (int button : pad.held)
            add(findGamepadBinding(button));
        if (!focusOn) sum += withDeadZone(pad.raw);
    }
    if (auto stick = pointerStick()) {
        Vec2 drag = (stick->knob - stick->origin) / kStickRadius;
        const float length = std::sqrt(drag.x * drag.x + drag.y * drag.y);
        if (length > 1) drag /= length;
        sum += drag;
    }
    return {std::clamp(sum.x, -1.0f, 1.0f), std::clamp(sum.y, -1.0f, 1.0f)};
}

}  // namespace tp
