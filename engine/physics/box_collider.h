// BoxCollider: a box centred on its object (plus the collider's center), turned with it.
//
// Scene fields (registered type "BoxCollider"), besides center and isTrigger (see
// engine/physics/collider.h):
//   size  [x, y, z] metres, the full size along the object's axes, default [1, 1, 1]
#pragma once

#include "engine/physics/collider.h"

namespace tp {

class BoxCollider : public Collider {
  public:
    static void describe(TypeBuilder<BoxCollider>& t);

    const Vec3& size() const { return size_; }
    // Remakes the collider with the new size.
    void setSize(const Vec3& size);

    ColliderShape shape() const override { return BoxShape{size_ * 0.5f}; }

  private:
    Vec3 size_{1.0f, 1.0f, 1.0f};
};

}  // namespace tp
