#include "engine/ui/ui_focus.h"

#include <cmath>
#include <limits>

#include "engine/input/on_screen_button.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout.h"
#include "engine/world.h"

namespace tp {

namespace {

// The focus the renderer asks about. One window shows one world, so one focus at a time is
// enough; each focus remembers the one it replaced and puts it back when it goes.
UiFocus*& currentFocus() {
    static UiFocus* focus = nullptr;
    return focus;
}

struct Reachable {
    Button* button;
    const SceneObject* panel;  // nearest panel at or above the button, nullptr when none
};

// What one walk of the drawn UI finds: the reachable buttons in drawing order, the panels in
// drawing order, and whether the player's on-screen controls are showing.
struct UiSurvey {
    std::vector<Reachable> buttons;
    std::vector<const SceneObject*> panels;
    bool controlsShown = false;
    bool panelShown = false;  // a visible panel, with buttons or without
};

// True when the object or one below it, active or not, carries an on-screen control: the
// scene is a level, whose controls may be hidden for a while but are its controls all along.
bool holdsControls(const SceneObject& object) {
    if (object.getComponent<OnScreenButton>() != nullptr) return true;
    for (const SceneObject* child : object.children())
        if (holdsControls(*child)) return true;
    return false;
}

bool sceneHasControls(const World& world) {
    for (const SceneObject* root : world.roots())
        if (holdsControls(*root)) return true;
    return false;
}

const SceneObject* nearestPanel(const SceneObject& object, const SceneObject& canvasRoot) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (o->isPanel()) return o;
        if (o == &canvasRoot) break;
    }
    return nullptr;
}

// Walks one canvas's elements in the order they are drawn: parents before children, siblings
// in order. A nested canvas is left out here: it is drawn as a group of its own, in its own
// place of Canvas::drawOrder.
void surveyElements(const SceneObject& object, const SceneObject& canvasRoot, UiSurvey& out) {
    if (!object.activeInHierarchy()) return;
    if (&object != &canvasRoot && object.getComponent<Canvas>() != nullptr) return;
    if (object.isPanel()) out.panels.push_back(&object);
    if (Canvas::isVisible(object)) {
        if (object.isPanel()) out.panelShown = true;
        if (auto* stick = object.getComponent<OnScreenButton>();
            stick && stick->isActiveAndEnabled())
            out.controlsShown = true;
        auto* button = object.getComponent<Button>();
        if (button != nullptr && button->isActiveAndEnabled() && button->interactable())
            out.buttons.push_back({button, nearestPanel(object, canvasRoot)});
    }
    for (const SceneObject* child : object.children())
        surveyElements(*child, canvasRoot, out);
}

UiSurvey survey(const World& world) {
    UiSurvey out;
    for (const Canvas* canvas : Canvas::drawOrder(world))
        surveyElements(canvas->object(), canvas->object(), out);
    return out;
}

std::vector<Button*> reachable(const World& world) {
    const UiSurvey found = survey(world);
    // Rule 1: the topmost panel that holds buttons takes the focus to itself.
    for (auto panel = found.panels.rbegin(); panel != found.panels.rend(); ++panel) {
        std::vector<Button*> inPanel;
        for (const Reachable& r : found.buttons)
            if (r.panel == *panel) inPanel.push_back(r.button);
        if (!inPanel.empty()) return inPanel;
    }
    // Rule 3: a level keeps the keys for the wolf, also while its controls are hidden (the
    // countdown, the pause after a task, a cut scene, the moments before the failed panel):
    // a button of its HUD never holds the focus.
    if (found.controlsShown || sceneHasControls(world)) return {};
    // Rule 2: the menus.
    std::vector<Button*> all;
    all.reserve(found.buttons.size());
    for (const Reachable& r : found.buttons)
        all.push_back(r.button);
    return all;
}

Vec2 centreOf(const Button& button) {
    return elementRect(button.object()).center();
}

// First in reading order: the highest centre (y grows upwards), then the leftmost; a stable
// pick keeps drawing order between equal positions.
Button* firstInReadingOrder(const std::vector<Button*>& buttons) {
    Button* best = nullptr;
    Vec2 bestCentre{0, 0};
    for (Button* b : buttons) {
        const Vec2 c = centreOf(*b);
        if (best == nullptr || c.y > bestCentre.y + 0.5f ||
            (std::abs(c.y - bestCentre.y) <= 0.5f && c.x < bestCentre.x - 0.5f)) {
            best = b;
            bestCentre = c;
        }
    }
    return best;
}

Button* storedIn(const std::weak_ptr<Component>& stored, const std::vector<Button*>& buttons) {
    const auto locked = stored.lock();
    if (!locked) return nullptr;
    for (Button* b : buttons)
        if (b == dynamic_cast<Button*>(locked.get())) return b;
    return nullptr;
}

// The button focus is on among the reachable ones (not empty): the one moved to last while it
// is still reachable, else the first in reading order.
Button* focusAmong(const std::weak_ptr<Component>& stored, const std::vector<Button*>& buttons) {
    if (Button* kept = storedIn(stored, buttons)) return kept;
    return firstInReadingOrder(buttons);
}

}  // namespace

Vec2 unitOf(FocusMove direction) {
    switch (direction) {
        case FocusMove::Left:
            return {-1, 0};
        case FocusMove::Right:
            return {1, 0};
        case FocusMove::Up:
            return {0, 1};
        case FocusMove::Down:
            return {0, -1};
    }
    return {0, 0};
}

UiFocus::UiFocus(World& world) : world_(world), previous_(currentFocus()) {
    currentFocus() = this;
}

UiFocus::~UiFocus() {
    if (currentFocus() == this) currentFocus() = previous_;
}

std::vector<Button*> UiFocus::candidates() const {
    return reachable(world_);
}

bool UiFocus::active() const {
    return !candidates().empty();
}

Button* UiFocus::focused() const {
    if (hidden_) return nullptr;
    const std::vector<Button*> buttons = candidates();
    if (buttons.empty()) return nullptr;
    return focusAmong(focused_, buttons);
}

bool UiFocus::move(FocusMove direction) {
    const std::vector<Button*> buttons = candidates();
    if (buttons.empty()) return false;
    if (hidden_) {
        hidden_ = false;
        return true;
    }
    Button* from = focusAmong(focused_, buttons);
    const Vec2 origin = centreOf(*from);
    const Vec2 ahead = unitOf(direction);
    const Vec2 side{-ahead.y, ahead.x};
    // Half a pixel ahead at least, so buttons in the same row or column as the focus are not
    // taken for being "ahead" of it by rounding.
    constexpr float kMinAhead = 0.5f;
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (Button* b : buttons) {
        if (b == from) continue;
        const Vec2 delta = centreOf(*b) - origin;
        const float along = delta.x * ahead.x + delta.y * ahead.y;
        if (along < kMinAhead) continue;
        const float across = std::abs(delta.x * side.x + delta.y * side.y);
        const float score = along + 2 * across;
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best != nullptr) from = best;
    focused_ = from->weak_from_this();
    return true;
}

bool UiFocus::confirm() {
    const std::vector<Button*> buttons = candidates();
    if (buttons.empty()) return false;
    if (hidden_) {
        hidden_ = false;
        return true;
    }
    Button* target = focusAmong(focused_, buttons);
    focused_ = target->weak_from_this();
    target->click();
    return true;
}

bool playerControlsLive(const World& world) {
    const UiSurvey found = survey(world);
    return found.controlsShown && !found.panelShown;
}

Button* focusedButton(const World& world) {
    const UiFocus* focus = currentFocus();
    if (focus == nullptr || &focus->world() != &world) return nullptr;
    return focus->focused();
}

}  // namespace tp
