#include "game/creatures/water_effect.h"

#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/level_play/game_play_references.h"

void waterEffect::describe(tp::TypeBuilder<waterEffect>& t) {
    t.field("waterSplash", &waterEffect::waterSplash);
}

void waterEffect::onTriggerEnter(const tp::Contact& contact) {
    if (contact.otherTag != "Water") return;
    ++waterContacts_;
    setActiveIfAlive(waterSplash, true);
}

void waterEffect::onTriggerExit(const tp::Contact& contact) {
    if (contact.otherTag != "Water") return;
    // An exit whose entry was missed (the component was switched on inside the water) must not
    // leave the count below zero.
    if (waterContacts_ > 0) --waterContacts_;
    if (waterContacts_ == 0) setActiveIfAlive(waterSplash, false);
}

void waterEffect::onDisable() {
    waterContacts_ = 0;
    // While the world itself ends, objects go in no particular order: leave them alone.
    if (!world().tearingDown()) setActiveIfAlive(waterSplash, false);
}
