/*
 * Heals a hurt wolf on contact, shows the effect and then switches the patch off.
 */
#include "game/creatures/healing_herbs.h"

#include "engine/animal/animal_character.h"
#include "engine/contact.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "game/creatures/play_heal_particles.h"

void HealingHerbs::describe(tp::TypeBuilder<HealingHerbs>& t) {
    t.field("healEffect", &HealingHerbs::healEffect);
}

void HealingHerbs::onTriggerEnter(const tp::Contact& contact) {
    if (contact.other == nullptr || contact.otherTag != "Player") return;
    auto* wolf = contact.other->getComponent<tp::AnimalCharacter>();
    // These early returns come before any change, so a refused visitor leaves the patch active:
    // Health 100 of 100 stops here, 40 of 100 goes on.
    if (wolf == nullptr || wolf->isDead() || wolf->statValue("Health") >= wolf->statMax("Health"))
        return;
    wolf->resetStat("Health");
    tp::trace().emit("player_healed", {{"health", wolf->statValue("Health")}});
    if (tp::SceneObject* effect = healEffect.get()) {
        // Switched off and on again, so a glow still showing from an earlier patch moves too.
        effect->setActive(false);
        effect->setActive(true);
        // Called after the switch-on, so the timed switch-off belongs to this showing.
        if (auto* glow = effect->getComponent<playHealParticles>()) glow->delay();
    }
    object().setActive(false);
}
