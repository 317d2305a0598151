#include "game/level_play/tutorial.h"

#include "engine/type_builder.h"
#include "engine/ui/button.h"
#include "engine/world.h"

tutorial* tutorial::instance = nullptr;

namespace {
// The object at index i of a list, or nullptr when the list is short or the object is gone.
tp::SceneObject* at(const std::vector<tp::ObjectRef>& list, int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(i)].get();
}
void setActive(tp::SceneObject* o, bool active) {
    if (o != nullptr) o->setActive(active);
}
}  // namespace

void tutorial::describe(tp::TypeBuilder<tutorial>& t) {
    t.field("buttons", &tutorial::buttons)
        .field("texts", &tutorial::texts)
        .field("origControls", &tutorial::origControls)
        .field("tutControls", &tutorial::tutControls)
        .method("buttonPressed", &tutorial::buttonPressed);
}

void tutorial::awake() {
    setActive(origControls.get(), false);
    setActive(tutControls.get(), true);
}

void tutorial::start() {
    instance = this;
    for (const auto& b : buttons)
        setActive(b.get(), false);
    setActive(at(buttons, 0), true);
    setActive(at(texts, 0), true);
}

void tutorial::onDestroy() {
    if (instance == this) instance = nullptr;
}

void tutorial::buttonPressed(int i) {
    isPressed = true;
    tp::SceneObject* button = at(buttons, i);
    if (button == nullptr) return;
    // The button reports to the tutorial once. Only the tutorial's own binding goes: whatever
    // else the button does (Pause, Story) it keeps doing as a control.
    if (auto* press = button->getComponent<tp::Button>()) press->removeBindingsTo(*this);
    if (tp::Component* highlight = button->getComponent("Animator"))
        world().destroyComponent(highlight);
}

tp::SceneObject* tutorial::waitingFor() const {
    if (isPressed || count > 3) return nullptr;
    return at(buttons, count);
}

void tutorial::update() {
    if (isPressed) timePassed += world().time().deltaTime;
    if (timePassed < 1.5f || count > 4) return;
    ++count;
    if (count >= 1 && count <= 3) {
        setActive(at(buttons, count), true);
        setActive(at(texts, count - 1), false);
        setActive(at(texts, count), true);
        timePassed = 0;
        isPressed = false;
    } else if (count == 4) {
        setActive(at(texts, 3), false);
        setActive(at(texts, 4), true);
        for (int k = 4; static_cast<std::size_t>(k) < buttons.size(); ++k)
            setActive(at(buttons, k), true);
    }
}
