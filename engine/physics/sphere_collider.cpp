/*
 * Publishes the ball's radius as a scene field and rebuilds the collider when setRadius() changes
 * it.
 */
#include "engine/physics/sphere_collider.h"

#include "engine/type_builder.h"

namespace tp {

void SphereCollider::describe(TypeBuilder<SphereCollider>& t) {
    t.field("radius", &SphereCollider::radius_);
    describeCommon(t);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    rebuild();
}

}  // namespace tp
