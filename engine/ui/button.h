// Button: a clickable UI element that calls the methods bound to it in scene data, then the
// listeners game code added.
//
// Scene fields (registered type "Button"):
//   interactable  true or false, default true: a button that is not ignores clicks
//   onClick       a list of method bindings, {"object": path, "component": type,
//                 "method": name} with an optional "arg" (see engine/type_builder.h)
//
// click() is the one way in, for the pointer and for the input script alike. It does nothing
// and returns false unless the button is interactable and active and enabled. Otherwise it
// emits "button_clicked" with "path" (the object's path) in the trace, calls every binding in
// list order (a binding whose target is gone does nothing), then every listener in the order
// added, and returns true. Bindings and listeners added during a click run from the next click.
// Whether the button can be seen (its canvas enabled, Canvas::isVisible) is for whoever finds
// the button under the pointer to check. Main thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "engine/clickable.h"
#include "engine/component.h"
#include "engine/reflection.h"

namespace tp {

template <class T>
class TypeBuilder;

class Button : public Component, public Clickable {
  public:
    static void describe(TypeBuilder<Button>& t);

    bool click() override;

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    const std::vector<MethodCall>& onClick() const { return onClick_; }
    void addBinding(MethodCall call) { onClick_.push_back(std::move(call)); }
    // Drops every binding that calls a method of target; the other bindings stay in order.
    // Returns how many went.
    std::size_t removeBindingsTo(const Component& target);

    // Code-side listeners, called after the bindings. Returns an id for removeListener.
    int addListener(std::function<void()> listener);
    void removeListener(int id);
    void removeAllListeners() { listeners_.clear(); }

  private:
    bool interactable_ = true;
    std::vector<MethodCall> onClick_;
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextListener_ = 1;
};

}  // namespace tp
