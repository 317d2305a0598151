/*
 * Computes an element's screen rectangle from its anchors, pivot, offset and size. rect asks
 * parentRect, which calls rect on the nearest ancestor with a RectTransform, so the recursion
 * climbs until it reaches a root canvas or the screen. Placing an element by screen point runs the
 * same anchor calculation backwards.
 */
#include "engine/ui/rect_transform.h"

#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/screen.h"

namespace tp {

namespace {

Vec2 xy(const Vec3& v) {
    return {v.x, v.y};
}

Rect screenRect() {
    const Vec2 size = Screen::size();
    return {0, 0, size.x, size.y};
}

// Starts at the parent, not the object itself; otherwise rect would call itself without end.
const RectTransform* nearestAncestorRect(const SceneObject& object) {
    for (const SceneObject* o = object.parent(); o != nullptr; o = o->parent())
        if (const auto* rt = o->getComponent<RectTransform>()) return rt;
    return nullptr;
}

}  // namespace

void RectTransform::describe(TypeBuilder<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin_)
        .field("anchorMax", &RectTransform::anchorMax_)
        .field("pivot", &RectTransform::pivot_)
        .field("anchoredPosition", &RectTransform::anchoredPosition_)
        .field("sizeDelta", &RectTransform::sizeDelta_);
}

bool RectTransform::isRootCanvas() const {
    return object().getComponent<Canvas>() != nullptr && nearestAncestorRect(object()) == nullptr;
}

Rect RectTransform::parentRect() const {
    const RectTransform* parent = nearestAncestorRect(object());
    return parent != nullptr ? parent->rect() : screenRect();
}

Vec2 RectTransform::anchorReference(const Rect& parent) const {
    const Vec2 boxMin = parent.min() + xy(anchorMin_) * parent.size();
    const Vec2 boxMax = parent.min() + xy(anchorMax_) * parent.size();
    return boxMin + (boxMax - boxMin) * xy(pivot_);
}

Rect RectTransform::rect() const {
    // A root canvas stands for the screen itself: the elements under it anchor to the screen's
    // edges, whatever was written in the canvas's own fields.
    if (isRootCanvas()) return screenRect();
    // In a 1280 x 720 parent at the origin, anchors and pivot all (1, 0), position (-20, 20) and
    // size delta (100, 100) give an empty anchor box, a pivot point of (1260, 20) and a corner at
    // (1160, 20).
    const Rect parent = parentRect();
    const Vec2 boxSize = (xy(anchorMax_) - xy(anchorMin_)) * parent.size();
    const Vec2 size = boxSize + xy(sizeDelta_);
    const Vec2 pivotPoint = anchorReference(parent) + xy(anchoredPosition_);
    const Vec2 corner = pivotPoint - xy(pivot_) * size;
    return {corner.x, corner.y, size.x, size.y};
}

Vec2 RectTransform::screenPosition() const {
    const Rect r = rect();
    return r.min() + xy(pivot_) * r.size();
}

void RectTransform::setScreenPosition(Vec2 screenPoint) {
    // The size is not needed, because the pivot point is just the anchor reference plus
    // anchoredPosition.
    setAnchoredPosition(screenPoint - anchorReference(parentRect()));
}

}  // namespace tp
