/*
 * Snaps the effect to the tagged wolf whenever it is enabled, then leaves it running until the
 * bound delay method starts a routine that waits and deactivates the object.
 */
#include "game/creatures/play_heal_particles.h"

#include "engine/type_builder.h"
#include "engine/world.h"

void playHealParticles::describe(tp::TypeBuilder<playHealParticles>& t) {
    t.method("delay", &playHealParticles::delay);
}

void playHealParticles::onEnable() {
    playerTransform = world().findWithTag("Player");
    if (tp::SceneObject* wolf = playerTransform.get()) object().setPosition(wolf->position());
}

void playHealParticles::delay() {
    startRoutine(switchOffLater());
}

tp::Routine playHealParticles::switchOffLater() {
    co_await tp::waitScaled(kOffDelaySeconds);
    object().setActive(false);
}
