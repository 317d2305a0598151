#include "engine/input/current_joystick.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tp {

namespace {

// Stands in while no joystick is set: centred, nothing pressed, but it keeps which buttons
// were switched off so asking it back gives the same answer.
class IdleJoystick final : public Joystick {
  public:
    Vec2 direction() const override { return {0.0f, 0.0f}; }
    bool wasPressed(std::string_view) const override { return false; }
    void setButtonEnabled(std::string_view button, bool enabled) override {
        const auto it = std::find(disabled_.begin(), disabled_.end(), button);
        if (enabled && it != disabled_.end()) disabled_.erase(it);
        if (!enabled && it == disabled_.end()) disabled_.emplace_back(button);
    }
    bool buttonEnabled(std::string_view button) const override {
        return std::find(disabled_.begin(), disabled_.end(), button) == disabled_.end();
    }

  private:
    std::vector<std::string> disabled_;
};

IdleJoystick& idleJoystick() {
    static IdleJoystick idle;
    return idle;
}

Joystick*& currentJoystick() {
    static Joystick* current = nullptr;
    return current;
}

}  // namespace

void setJoystick(Joystick* joystick) {
    currentJoystick() = joystick;
}

Joystick* joystick() {
    Joystick* current = currentJoystick();
    return current != nullptr ? current : &idleJoystick();
}

JoystickScope::JoystickScope(Joystick& joystick) : previous_(currentJoystick()) {
    setJoystick(&joystick);
}

JoystickScope::~JoystickScope() {
    setJoystick(previous_);
}

}  // namespace tp
