/*
 * Finds what lies under a screen point by flattening each canvas into its drawing order and
 * walking that list backwards, so the first element that catches the point is the topmost one.
 * From there it climbs the parents to the object that takes the click. The search by name walks
 * the canvases forwards instead. Nothing is cached between calls, so each answer reflects the
 * scene as it stands.
 */
#include "backends/sdl_input/pointer_target.h"

#include <vector>

#include "engine/clickable.h"
#include "engine/input/on_screen_button.h"
#include "engine/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"
#include "engine/ui/raw_image.h"
#include "engine/world.h"

namespace tp {

namespace {

// A disabled Clickable does not count, so the climb in pointerTarget goes past it to an ancestor.
bool hasLiveClickable(const SceneObject& object) {
    for (const auto& c : object.components())
        if (dynamic_cast<Clickable*>(c.get()) != nullptr && c->isActiveAndEnabled()) return true;
    return false;
}

bool catchesPointer(const SceneObject& object) {
    if (hasLiveClickable(object)) return true;
    const auto* image = object.getComponent<Image>();
    if (image != nullptr && image->isActiveAndEnabled()) return true;
    const auto* raw = object.getComponent<RawImage>();
    return raw != nullptr && raw->isActiveAndEnabled();
}

// One canvas's elements in drawing order; a nested canvas is a group of its own in
// Canvas::drawOrder and is left out here.
void collectDrawn(SceneObject& object, const SceneObject& canvasRoot,
                  std::vector<SceneObject*>& out) {
    if (!object.activeInHierarchy()) return;
    // The root carries a Canvas too; without the address test the walk would end before collecting
    // anything.
    if (&object != &canvasRoot && object.getComponent<Canvas>() != nullptr) return;
    out.push_back(&object);
    for (SceneObject* child : object.children())
        collectDrawn(*child, canvasRoot, out);
}

void collectNamedButtons(SceneObject& object, std::string_view name, std::vector<Button*>& out) {
    if (!object.activeInHierarchy()) return;
    if (object.name() == name && Canvas::isVisible(object)) {
        auto* button = object.getComponent<Button>();
        // A namesake that fails these tests does not end the search; its children and later
        // siblings are still visited.
        if (button != nullptr && button->isActiveAndEnabled() && button->interactable())
            out.push_back(button);
    }
    for (SceneObject* child : object.children())
        collectNamedButtons(*child, name, out);
}

}  // namespace

PointerHit pointerTarget(const World& world, Vec2 screenPoint) {
    const std::vector<Canvas*> canvases = Canvas::drawOrder(world);
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        SceneObject& root = (*canvas)->object();
        std::vector<SceneObject*> drawn;
        collectDrawn(root, root, drawn);
        // A button collected as button, icon is tested icon first.
        for (auto element = drawn.rbegin(); element != drawn.rend(); ++element) {
            SceneObject* e = *element;
            if (!catchesPointer(*e) || !elementRect(*e).contains(screenPoint)) continue;
            PointerHit hit;
            hit.element = e;
            for (SceneObject* o = e; o != nullptr; o = o->parent()) {
                if (hasLiveClickable(*o)) {
                    hit.clickable = o;
                    hit.actionButton = o->getComponent<OnScreenButton>();
                    break;
                }
                // Checked after the root itself was tested, so a clickable root still counts but
                // nothing above it does.
                if (o == &root) break;
            }
            // Returned even without a clickable, which is how a plain panel blocks whatever lies
            // beneath it.
            return hit;
        }
    }
    return {};
}

Button* findVisibleButton(const World& world, std::string_view objectName) {
    for (const Canvas* canvas : Canvas::drawOrder(world)) {
        std::vector<Button*> found;
        collectNamedButtons(canvas->object(), objectName, found);
        if (!found.empty()) return found.front();
    }
    return nullptr;
}

}  // namespace tp
