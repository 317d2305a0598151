// An on-screen icon that points at the body carrying this component (a task animal) and a label
// with its distance in whole metres. The icon follows the body's projection on the screen and
// sticks to the screen edge when the body is off screen or behind the reference body.
//
// Scene fields (registered type "LocationMarker"):
//   img      object path to an Image with a RectTransform on a screen-space canvas: the icon
//   targets  object path, the reference body: the distance is measured to it, and when the
//            marked body lies behind its facing the icon flips to the opposite screen edge
//   Meter    object path to a Label: the distance, truncated to whole metres, then "m"
//   offSet   [x, y, z]: x and y are pixels added to the projected position; z is not used
//   keepClearOf  object paths of elements with a RectTransform (the HUD's buttons, bar, clock,
//            minimap): the icon and its label never cover one of them that is on screen
//
// Each frame, in screen pixels from the bottom-left corner with W x H the screen and w x h the
// icon's rectangle: minX = (w + 150) / 2, maxX = W - minX, minY = h / 2, maxY = H + 70 - minX
// (the top bound uses the x margin). The icon's pivot (its centre with the default pivot) goes
// to the main camera's projection of the body plus offSet, with x replaced by maxX when the
// body is behind the reference body and the projection lies left of W / 2 (integer halving),
// by minX when it is behind and lies elsewhere, then held within those bounds. On a screen too
// narrow or too low for the bounds to meet, the upper bound wins. Where the icon or its label
// would then cover an element of keepClearOf that is active, the icon moves the shortest way
// off it, staying within the bounds (see keepClear).
// The label reads the straight-line distance from the wolf being played (the gameplay
// registry's Player, while it is in the level) to the marked body; without one, from the
// reference body.
// Without a main camera the icon is left where it is; without a reference body and a wolf the
// label is left as it is, and without a reference body nothing counts as behind. Each missing
// piece is logged once.
//
// The icon shows while the marker works: its object is switched on when the marker becomes
// active and enabled (its task starts) and off when it stops (its animal died and switched it
// off, or its task ended). Trace: "marker_shown" and "marker_hidden" with "path" (the icon's
// path) when the icon comes and goes. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Image;
class Label;
struct Rect;
}  // namespace tp

class LocationMarker : public tp::Component {
  public:
    tp::ComponentRef<tp::Image> img;
    tp::ObjectRef targets;
    tp::ComponentRef<tp::Label> Meter;
    tp::Vec3 offSet{0.0f, 0.0f, 0.0f};
    std::vector<tp::ObjectRef> keepClearOf;

    static void describe(tp::TypeBuilder<LocationMarker>& t);

    // Where the icon's centre goes for a projected point (already offset), an icon of w x h
    // pixels and a screen of screenW x screenH pixels; behind flips x to the far edge.
    static tp::Vec2 placeIcon(tp::Vec2 projected, float w, float h, int screenW, int screenH,
                              bool behind);
    // The label for a distance in metres: the whole metres toward zero, then "m" ("12m").
    static std::string meterText(float distance);
    // Moves a pivot off every rectangle in avoid: footprint is what the marker covers (icon and
    // label) relative to its pivot. A covered rectangle pushes the pivot out over its nearest
    // edge that the pivot's own bounds (lo to hi) allow and that lands clear of the other
    // rectangles, or over the nearest allowed edge when none does. The passes repeat a few
    // times; where no free place is found, the last push stands.
    static tp::Vec2 keepClear(tp::Vec2 pivot, const tp::Rect& footprint,
                              const std::vector<tp::Rect>& avoid, tp::Vec2 lo, tp::Vec2 hi);

  protected:
    void onEnable() override;
    void update() override;
    void onDisable() override;

  private:
    void warnOnce(bool& warned, const char* why);
    void showIcon(bool shown);
    // Where the distance is measured from: the wolf in play, else the reference body.
    tp::SceneObject* distanceFrom() const;

    bool warnedNoIcon_ = false;
    bool warnedNoCamera_ = false;
    bool warnedNoTarget_ = false;
};
