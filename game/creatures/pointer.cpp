/*
 * Binds Disable by name, so scene data can call it to deactivate the object.
 */
#include "game/creatures/pointer.h"

#include "engine/scene_object.h"
#include "engine/type_builder.h"

void Pointer::describe(tp::TypeBuilder<Pointer>& t) {
    t.method("Disable", &Pointer::Disable);
}

void Pointer::Disable() {
    object().setActive(false);
}
