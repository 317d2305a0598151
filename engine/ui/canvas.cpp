/*
 * Answers which canvases are drawn, in what order, and which canvas an element belongs to, by
 * walking the object hierarchy afresh on each call. drawOrder collects from the roots down and
 * asks isVisible about each canvas found, and isVisible climbs back up through the ancestors. The
 * collected order matters, because the sort that follows relies on it for ties.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {

namespace {

void collectCanvases(const SceneObject& object, std::vector<Canvas*>& out) {
    if (!object.activeInHierarchy()) return;
    // A disabled canvas is skipped but its children are still visited; isVisible rejects canvases
    // nested below it, since it meets the disabled one on the way up.
    if (auto* canvas = object.getComponent<Canvas>(); canvas && Canvas::isVisible(object))
        out.push_back(canvas);
    for (const SceneObject* child : object.children())
        collectCanvases(*child, out);
}

}  // namespace

void Canvas::describe(TypeBuilder<Canvas>& t) {
    t.field("sortOrder", &Canvas::sortOrder_);
}

std::vector<Canvas*> Canvas::drawOrder(const World& world) {
    std::vector<Canvas*> canvases;
    for (const SceneObject* root : world.roots())
        collectCanvases(*root, canvases);
    // A stable sort keeps hierarchy order among equal sort orders, so two overlapping panels
    // with the default order are drawn the way the scene lists them.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder() < b->sortOrder();
    });
    return canvases;
}

// Ignores the enabled flag, so a hidden canvas is still found.
Canvas* Canvas::of(const SceneObject& element) {
    for (const SceneObject* o = &element; o != nullptr; o = o->parent())
        if (auto* canvas = o->getComponent<Canvas>()) return canvas;
    return nullptr;
}

bool Canvas::isVisible(const SceneObject& element) {
    if (!element.activeInHierarchy()) return false;
    bool underCanvas = false;
    for (const SceneObject* o = &element; o != nullptr; o = o->parent()) {
        if (const auto* canvas = o->getComponent<Canvas>()) {
            if (!canvas->enabled()) return false;
            underCanvas = true;
        }
    }
    return underCanvas;
}

}  // namespace tp
