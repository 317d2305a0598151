/*
 * Hands button presses and animation events on to the wolf's animator, which start() looks up and
 * startLocomotion() then uses.
 */
#include "game/creatures/event_methods.h"

#include "engine/animation/animator.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "game/level_play/game_play_references.h"

void eventMethods::describe(tp::TypeBuilder<eventMethods>& t) {
    t.method("startLocomotion", &eventMethods::startLocomotion)
        .method("testing", &eventMethods::testing);
}

void eventMethods::start() {
    GamePlayReferences* refs = GamePlayReferences::Instance;
    tp::SceneObject* wolf = refs != nullptr ? refs->Player.get() : nullptr;
    // Looked up once: a Player reference filled in after start() is not picked up, and
    // startLocomotion() then does nothing.
    dog = wolf != nullptr ? wolf->getComponentInChildren<tp::Animator>() : nullptr;
}

void eventMethods::startLocomotion() {
    if (tp::Animator* animator = dog.get()) animator->setBool("isStarted", true);
}

void eventMethods::testing() {
    tp::logInfo("Mode Enetr");
}
