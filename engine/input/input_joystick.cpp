/*
 * Answers stick and button queries from the world's input state through two filters: the list of
 * switched-off buttons, and a gate whose verdict is cached by frame number.
 */
#include "engine/input/input_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_focus.h"
#include "engine/world.h"

namespace tp {

namespace {

float clampAxis(float value) {
    // std::clamp would return a NaN unchanged, because every comparison with it is false.
    if (std::isnan(value)) return 0.0f;
    return std::clamp(value, -1.0f, 1.0f);
}

}  // namespace

bool InputJoystick::open() const {
    if (gate_ == Gate::None) return true;
    const std::int64_t frame = world_.time().frameCount;
    if (frame != gateFrame_) {
        // The verdict holds for the whole frame, so controls that go live or hidden later in it
        // count from the next one.
        gateFrame_ = frame;
        gateOpen_ = playerControlsLive(world_);
    }
    return gateOpen_;
}

Vec2 InputJoystick::direction() const {
    if (!open()) return {0.0f, 0.0f};
    const Vec2 raw = world_.input().joystick;
    return {clampAxis(raw.x), clampAxis(raw.y)};
}

bool InputJoystick::wasPressed(std::string_view button) const {
    // The name is checked first, so a switched-off button never consults the gate.
    return buttonEnabled(button) && open() && world_.input().wasPressed(button);
}

void InputJoystick::setButtonEnabled(std::string_view button, bool enabled) {
    const auto it = std::find(disabled_.begin(), disabled_.end(), button);
    if (enabled && it != disabled_.end()) disabled_.erase(it);
    if (!enabled && it == disabled_.end()) disabled_.emplace_back(button);
}

bool InputJoystick::buttonEnabled(std::string_view button) const {
    return std::find(disabled_.begin(), disabled_.end(), button) == disabled_.end();
}

}  // namespace tp
