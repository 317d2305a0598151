/*
 * Passes enabling and routine calls on to the component's World, which does the work.
 */
#include "engine/component.h"

#include "engine/reflection.h"
#include "engine/world.h"

namespace tp {

std::string_view Component::typeName() const {
    return type_ != nullptr ? std::string_view(type_->name) : std::string_view("Component");
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored here, so a component outside a world still keeps its new setting.
    if (object_ != nullptr && object_->inWorld()) world().syncComponent(*this);
}

RoutineHandle Component::startRoutine(Routine routine) {
    return world().startRoutine(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle handle) {
    world().stopRoutine(handle);
}

void Component::stopAllRoutines() {
    world().stopRoutinesOf(*this);
}

}  // namespace tp
