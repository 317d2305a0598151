// Slides a UI panel into place from outside the screen each time the panel becomes active.
//
// When created, the panel's RectTransform becomes rectObject and its anchored position (as
// laid out in the scene) is taken once as the resting position, anchoredPosition, and as the
// animated one, startingPosition. Every activation (and every OpenWindow from a button) moves
// startingPosition one screen further out past the slide edge (the current screen size in
// pixels, engine/ui/screen.h) and places the panel there; the offset goes onto the current
// animated position, so a panel switched off mid-slide comes back one screen beyond where it
// had got to.
//
// Every frame one coordinate (x for FromLeft/FromRight, y for FromBottom/FromTop, none for any
// other value) eases towards the resting one by the smooth-step of smooth: with s = smooth
// clamped to 0..1 and k = 3s^2 - 2s^3, new = rest*k + current*(1 - k). The step is per frame,
// not per second, and goes on at time scale 0: smooth 0.2 gives k = 0.104 of the remaining
// distance each frame; smooth 0 never moves the panel in; smooth 1 puts it in place in the
// first frame.
//
// A panel without a RectTransform is logged once and left alone. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class RectTransform;
}

// The screen edge a panel comes from.
enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

class UISlideIn : public tp::Component {
  public:
    // Scene settings.
    SlideType slideType = SlideType::FromBottom;
    // Per-frame easing factor, used clamped to 0..1.
    float smooth = 0;

    // The panel's own RectTransform, taken when created.
    tp::ComponentRef<tp::RectTransform> rectObject;
    // Resting anchored position, pixels.
    tp::Vec2 anchoredPosition{0, 0};
    // Current animated anchored position, pixels.
    tp::Vec2 startingPosition{0, 0};

    static void describe(tp::TypeBuilder<UISlideIn>& t);

    // Places the panel one screen outside its slide edge; the per-frame step brings it in.
    void OpenWindow();

  protected:
    void awake() override;
    void onEnable() override;
    void update() override;
};
