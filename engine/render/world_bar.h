// WorldBar: shows the Slider on its own object as a bar standing in the world (an animal's
// health bar over its head) instead of on a canvas. After every frame's updates the
// MeshRenderer named by `fill` is made `width` times the slider's share of its range wide
// (Slider::normalizedValue), with its left end kept where a full bar starts, so the bar shrinks
// towards the left as the value falls. The fill's height and depth stay as the scene sets them.
//
// Scene fields (registered type "WorldBar"):
//   fill   object path to the object whose MeshRenderer is the bar's filled part
//   width  metres, the length of a full bar, default 1 (a negative one counts as 0)
// Without a Slider or a fill it does nothing. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"

namespace tp {

template <class T>
class TypeBuilder;
class MeshRenderer;

class WorldBar : public Component {
  public:
    static void describe(TypeBuilder<WorldBar>& t);
    static void registerType();

    float width() const { return width_; }

  protected:
    void lateUpdate() override;

  private:
    ComponentRef<MeshRenderer> fill_;
    float width_ = 1;
};

}  // namespace tp
