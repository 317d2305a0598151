// SphereCollider: a ball centred on its object (plus the collider's center).
//
// Scene fields (registered type "SphereCollider"), besides center and isTrigger (see
// engine/physics/collider.h):
//   radius  metres, default 0.5
#pragma once

#include "engine/physics/collider.h"

namespace tp {

class SphereCollider : public Collider {
  public:
    static void describe(TypeBuilder<SphereCollider>& t);

    float radius() const { return radius_; }
    // Remakes the collider with the new radius.
    void setRadius(float radius);

    ColliderShape shape() const override { return SphereShape{radius_}; }

  private:
    float radius_ = 0.5f;
};

}  // namespace tp
