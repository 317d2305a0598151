// CapsuleCollider: a capsule along its object's up axis, centred on the object (plus the
// collider's center).
//
// Scene fields (registered type "CapsuleCollider"), besides center and isTrigger (see
// engine/physics/collider.h):
//   radius  metres, default 0.5
//   height  metres, the total height including both caps, default 2; at least 2 * radius
//           (a shorter one is made a ball of the radius)
#pragma once

#include <algorithm>

#include "engine/physics/collider.h"

namespace tp {

class CapsuleCollider : public Collider {
  public:
    static void describe(TypeBuilder<CapsuleCollider>& t);

    float radius() const { return radius_; }
    float height() const { return height_; }
    // Each remakes the collider with the new size.
    void setRadius(float radius);
    void setHeight(float height);

    ColliderShape shape() const override {
        return CapsuleShape{radius_, std::max(height_, 2.0f * radius_)};
    }

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
};

}  // namespace tp
