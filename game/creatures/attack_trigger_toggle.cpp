/*
 * Both collider switches run through one loop over attackTriggers, while dis starts a routine that
 * acts only on this component's own object.
 */
#include "game/creatures/attack_trigger_toggle.h"

#include "engine/physics/collider.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"

void AttackTriggerToggle::describe(tp::TypeBuilder<AttackTriggerToggle>& t) {
    t.field("attackTriggers", &AttackTriggerToggle::attackTriggers)
        .method("enableCollider", &AttackTriggerToggle::enableCollider)
        .method("disableCollider", &AttackTriggerToggle::disableCollider)
        .method("dis", &AttackTriggerToggle::dis);
}

void AttackTriggerToggle::enableCollider() {
    setCollidersEnabled(true);
}

void AttackTriggerToggle::disableCollider() {
    setCollidersEnabled(false);
}

void AttackTriggerToggle::setCollidersEnabled(bool enabled) {
    for (const tp::ObjectRef& ref : attackTriggers) {
        tp::SceneObject* volume = ref.get();
        if (volume == nullptr) continue;
        // The cast matches any class derived from Collider, so a volume with two colliders and one
        // other component gets two setEnabled calls.
        for (const auto& component : volume->components())
            if (auto* collider = dynamic_cast<tp::Collider*>(component.get()))
                collider->setEnabled(enabled);
    }
}

// Does not look for a cycle already waiting, so each call starts its own.
void AttackTriggerToggle::dis() {
    startRoutine(cycle());
}

tp::Routine AttackTriggerToggle::cycle() {
    // Scaled time stands still while the game is frozen, and the cycle waits with it.
    co_await tp::waitScaled(kCycleDelay);
    // Deactivating the object ends this routine, so everything after the wait happens in one
    // step, before the object goes.
    tp::SceneObject& self = object();
    self.setActive(false);
    self.setActive(true);
}
