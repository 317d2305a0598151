// Image: a named sprite drawn in its RectTransform's rectangle, tinted, optionally filled only
// in part (a cooldown ring, a progress bar).
//
// Scene fields (registered type "Image"):
//   sprite          text, the sprite's name ("" draws a plain rectangle of the colour)
//   color           [r, g, b] or [r, g, b, a], default white: multiplies the sprite
//   fillAmount      number 0..1, default 1: the part drawn; values outside are clamped (logged)
//   fillMethod      "none", "horizontal" or "radial", default "none": how a part is drawn
//                   (none ignores fillAmount, horizontal fills from the left edge, radial
//                   sweeps clockwise from the top)
//   preserveAspect  true or false, default false: fit the sprite inside the rectangle at its
//                   own aspect ratio instead of stretching it
// Main thread only.
#pragma once

#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/math.h"

namespace tp {

template <class T>
class TypeBuilder;

enum class FillMethod { None, Horizontal, Radial };

class Image : public Component {
  public:
    static void describe(TypeBuilder<Image>& t);

    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string sprite) { sprite_ = std::move(sprite); }
    const Color& color() const { return color_; }
    void setColor(const Color& color) { color_ = color; }
    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1 (a value that is not a number reads as 0).
    void setFillAmount(float amount);
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod method) { fillMethod_ = method; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool preserve) { preserveAspect_ = preserve; }

  protected:
    void awake() override;

  private:
    std::string sprite_;
    Color color_;
    float fillAmount_ = 1;
    FillMethod fillMethod_ = FillMethod::None;
    bool preserveAspect_ = false;
};

}  // namespace tp
