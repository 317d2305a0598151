/*
 * Stores sizes as given and rebuilds the collider; shape() does the clamping, so radius 0.5 with
 * height 0.6 gives height 1.
 */
#include "engine/physics/capsule_collider.h"

#include "engine/type_builder.h"

namespace tp {

void CapsuleCollider::describe(TypeBuilder<CapsuleCollider>& t) {
    t.field("radius", &CapsuleCollider::radius_).field("height", &CapsuleCollider::height_);
    describeCommon(t);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    rebuild();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    rebuild();
}

}  // namespace tp
