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
//
// Each frame, in screen pixels from the bottom-left corner with W x H the screen and w x h the
// icon's rectangle: minX = (w + 150) / 2, maxX = W - minX, minY = h / 2, maxY = H + 70 - minX
// (the top bound uses the x margin). The icon's pivot (its centre with the default pivot) goes
// to the main camera's projection of the body plus offSet, with x replaced by maxX when the
// body is behind the reference body and the projection lies left of W / 2 (integer halving),
// by minX when it is behind and lies elsewhere, then held within those bounds. On a screen too
// narrow or too low for the bounds to meet, the upper bound wins.
// Without a main camera the icon is left where it is; without a reference body the label is
// left as it is and nothing counts as behind. Each missing piece is logged once.
//
// The icon's object is switched on before the first frame. A disabled marker leaves the icon
// and label as last placed. Main thread only.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Image;
class Label;
}  // namespace tp

class LocationMarker : public tp::Component {
  public:
    tp::ComponentRef<tp::Image> img;
    tp::ObjectRef targets;
    tp::ComponentRef<tp::Label> Meter;
    tp::Vec3 offSet{0.0f, 0.0f, 0.0f};

    static void describe(tp::TypeBuilder<LocationMarker>& t);

    // Where the icon's centre goes for a projected point (already offset), an icon of w x h
    // pixels and a screen of screenW x screenH pixels; behind flips x to the far edge.
    static tp::Vec2 placeIcon(tp::Vec2 projected, float w, float h, int screenW, int screenH,
                              bool behind);
    // The label for a distance in metres: the whole metres toward zero, then "m" ("12m").
    static std::string meterText(float distance);

  protected:
    void start() override;
    void update() override;

  private:
    void warnOnce(bool& warned, const char* why);

    bool warnedNoIcon_ = false;
    bool warnedNoCamera_ = false;
    bool warnedNoTarget_ = false;
};
