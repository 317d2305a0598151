#include "engine/ui/button.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"

namespace tp {

void Button::describe(TypeBuilder<Button>& t) {
    t.field("interactable", &Button::interactable_).field("onClick", &Button::onClick_);
}

bool Button::click() {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    trace().emit("button_clicked", {{"path", object().path()}});
    // A handler may add or remove bindings and listeners (a panel that rewires its buttons as
    // it opens), so the click runs over copies taken before the first call.
    const std::vector<MethodCall> bindings = onClick_;
    for (const MethodCall& call : bindings)
        call.invoke();
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners)
        listener();
    return true;
}

std::size_t Button::removeBindingsTo(const Component& target) {
    return std::erase_if(
        onClick_, [&target](const MethodCall& call) { return call.target.get() == &target; });
}

int Button::addListener(std::function<void()> listener) {
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void Button::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace tp
