/*
 * Applies a size change by rebuilding the collider, since a pose sync passes on only position and
 * rotation.
 */
#include "engine/physics/box_collider.h"

#include "engine/type_builder.h"

namespace tp {

void BoxCollider::describe(TypeBuilder<BoxCollider>& t) {
    t.field("size", &BoxCollider::size_);
    describeCommon(t);
}

void BoxCollider::setSize(const Vec3& size) {
    size_ = size;
    rebuild();
}

}  // namespace tp
