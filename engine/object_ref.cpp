/*
 * Builds weak references from raw pointers here, where both classes are complete; null leaves the
 * reference empty.
 */
#include "engine/object_ref.h"

#include "engine/component.h"
#include "engine/scene_object.h"

namespace tp {

ObjectRef::ObjectRef(SceneObject* object) {
    if (object != nullptr) target_ = object->weak_from_this();
}

ComponentRefBase::ComponentRefBase(Component* component) {
    if (component != nullptr) target_ = component->weak_from_this();
}

}  // namespace tp
