/*
 * Feeds a list of timed actions into a World through a PreFrame hook that stays registered for the
 * object's lifetime. Each frame the hook first ends a joystick hold that has run out, then runs
 * the actions whose time has come. An index only moves forward through the list, so the list must
 * arrive sorted by time, as parseInputScript returns it.
 */
#include "apps/timberpaw/input_player.h"

#include "engine/clickable.h"
#include "engine/log.h"
#include "engine/trace.h"
#include "engine/world.h"

namespace tp {

InputPlayer::InputPlayer(World& world, std::vector<InputAction> actions)
    : world_(world), actions_(std::move(actions)) {
    // The hook captures this, so the destructor must remove it, and the world has to outlive the
    // player.
    hook_ = world_.addHook(World::Phase::PreFrame, [this] { frame(); });
}

InputPlayer::~InputPlayer() {
    world_.removeHook(hook_);
}

void InputPlayer::frame() {
    const double now = world_.time().realTime;
    // The release comes before the due actions, so a joystick action due in the same frame keeps
    // its values. The 1e-9 absorbs rounding in the clock.
    if (joystickUntil_ >= 0 && now + 1e-9 >= joystickUntil_) {
        world_.input().joystick = {0, 0};
        joystickUntil_ = -1;
    }
    while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9)
        run(actions_[next_++]);
}

void InputPlayer::run(const InputAction& a) {
    InputState& input = world_.input();
    switch (a.kind) {
        case InputAction::Kind::Click: {
            bool handled = false;
            SceneObject* target = world_.findByPath(a.target);
            // As a pointer clicks: every clickable component of the object.
            if (target != nullptr) handled = clickAll(*target);
            trace().emit("input",
                         {{"action", "click"}, {"target", a.target}, {"handled", handled}});
            if (!handled)
                logWarning("input script line " + std::to_string(a.line) + ": nothing clickable " +
                           (target == nullptr ? "at " : "is active at ") + a.target);
            break;
        }
        case InputAction::Kind::Back:
            input.backPressed = true;
            trace().emit("input", {{"action", "back"}});
            break;
        case InputAction::Kind::Joystick:
            input.joystick = {a.x, a.y};
            // The hold counts from the scripted time, not from the frame that ran it: 2.0 with
            // duration 1.5 ends at 3.5.
            joystickUntil_ = a.duration >= 0 ? a.time + a.duration : -1;
            trace().emit("input", {{"action", "joystick"}, {"x", a.x}, {"y", a.y}});
            break;
        case InputAction::Kind::Button:
            input.press(a.target);
            trace().emit("input", {{"action", "button"}, {"target", a.target}});
            break;
        case InputAction::Kind::Look:
            input.look += Vec2{a.x, a.y};
            trace().emit("input", {{"action", "look"}, {"x", a.x}, {"y", a.y}});
            break;
        case InputAction::Kind::Zoom:
            input.zoom += a.x;
            trace().emit("input", {{"action", "zoom"}, {"steps", a.x}});
            break;
        case InputAction::Kind::Quit:
            trace().emit("input", {{"action", "quit"}});
            world_.quit();
            break;
    }
}

}  // namespace tp
