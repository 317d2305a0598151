// RectTransform: where a UI element sits, relative to the rectangle of its parent element.
//
// Coordinates are screen pixels with the origin at the bottom-left corner of the screen, x to
// the right and y up: the same frame Camera::worldToScreenPoint answers in, so a marker can be
// placed over a world point without flipping. (The renderer flips y when it draws.)
//
// The parent rectangle is the rectangle of the nearest ancestor that has a RectTransform, or
// the whole screen when there is none. An object with a Canvas and no such ancestor is a root
// canvas: its rectangle is always the whole screen, whatever its own fields say.
//
// Layout, per axis, with P the parent rectangle:
//   anchor box   from P.min + anchorMin * P.size to P.min + anchorMax * P.size
//   size         anchor box size + sizeDelta
//   pivot point  anchor box min + anchor box size * pivot + anchoredPosition
//   rectangle    placed so that its own point at pivot (0..1 across it) is the pivot point
// So equal anchors pin the element to one point of the parent with a fixed size, and spread
// anchors stretch it with the parent, sizeDelta being how much larger than the anchor box it is.
//
// Scene fields (registered type "RectTransform"), each [x, y, 0] (z ignored):
//   anchorMin, anchorMax  fractions of the parent, default [0.5, 0.5, 0]
//   pivot                 fraction of the element itself, default [0.5, 0.5, 0]
//   anchoredPosition      pixels from the anchor reference to the pivot, default [0, 0, 0]
//   sizeDelta             pixels, default [100, 100, 0]
//
// Nothing is cached: rect() is computed from the fields, the parents and the current screen
// size at each call, so resizing the screen moves every element at once. Cost: one walk up the
// hierarchy per call.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

// An axis-aligned rectangle in screen pixels: (x, y) is its bottom-left corner, y up.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width / 2, y + height / 2}; }
    // Edges included, so a pointer on the border of a button still hits it.
    bool contains(Vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
  public:
    static void describe(TypeBuilder<RectTransform>& t);

    Vec2 anchorMin() const { return {anchorMin_.x, anchorMin_.y}; }
    void setAnchorMin(Vec2 anchor) { anchorMin_ = {anchor, 0}; }
    Vec2 anchorMax() const { return {anchorMax_.x, anchorMax_.y}; }
    void setAnchorMax(Vec2 anchor) { anchorMax_ = {anchor, 0}; }
    Vec2 pivot() const { return {pivot_.x, pivot_.y}; }
    void setPivot(Vec2 pivot) { pivot_ = {pivot, 0}; }
    Vec2 anchoredPosition() const { return {anchoredPosition_.x, anchoredPosition_.y}; }
    void setAnchoredPosition(Vec2 position) { anchoredPosition_ = {position, 0}; }
    Vec2 sizeDelta() const { return {sizeDelta_.x, sizeDelta_.y}; }
    void setSizeDelta(Vec2 delta) { sizeDelta_ = {delta, 0}; }

    // The element's rectangle on the screen now.
    Rect rect() const;
    // The rectangle this element is laid out in: its parent element's, or the screen's.
    Rect parentRect() const;
    // The pivot point on the screen.
    Vec2 screenPosition() const;
    // Moves the element (through anchoredPosition) so that its pivot sits at the screen point;
    // it then keeps that offset from its anchors as the screen or parent changes.
    void setScreenPosition(Vec2 screenPoint);
    bool contains(Vec2 screenPoint) const { return rect().contains(screenPoint); }

  private:
    bool isRootCanvas() const;
    // The point that anchoredPosition is measured from, in screen pixels.
    Vec2 anchorReference(const Rect& parent) const;

    Vec3 anchorMin_{0.5f, 0.5f, 0};
    Vec3 anchorMax_{0.5f, 0.5f, 0};
    Vec3 pivot_{0.5f, 0.5f, 0};
    Vec3 anchoredPosition_{0, 0, 0};
    Vec3 sizeDelta_{100, 100, 0};
};

}  // namespace tp
