#include "engine/input/on_screen_button.h"

#include <memory>

#include "engine/input/current_joystick.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

void OnScreenButton::describe(TypeBuilder<OnScreenButton>& t) {
    t.field("buttonName", &OnScreenButton::buttonName_);
}

void OnScreenButton::awake() {
    // The world clears every press when a frame begins, so a click between frames waits for
    // the next one here. The hook holds the component weakly: a world torn down without
    // onDestroy leaves a hook behind that finds nothing.
    std::weak_ptr<Component> self = weak_from_this();
    hook_ = world().addHook(World::Phase::PreFrame, [self] {
        if (auto component = self.lock()) static_cast<OnScreenButton&>(*component).pressPending();
    });
}

void OnScreenButton::onDestroy() {
    world().removeHook(hook_);
    hook_ = 0;
}

bool OnScreenButton::click() {
    if (!isActiveAndEnabled() || buttonName_.empty()) return false;
    if (!joystick()->buttonEnabled(buttonName_)) return false;
    if (world().inFrame()) {
        world().input().press(buttonName_);
    } else {
        ++pending_;
    }
    return true;
}

void OnScreenButton::pressPending() {
    // A click from before the component was switched off still counts: it was accepted.
    for (; pending_ > 0; --pending_)
        world().input().press(buttonName_);
}

}  // namespace tp
