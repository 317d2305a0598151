#include "game/creatures/super_attack.h"

#include "engine/animal/animal_character.h"
#include "engine/input/current_joystick.h"
#include "engine/input/on_screen_button.h"
#include "engine/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/terrain.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/image.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_references.h"

void superAttack::describe(tp::TypeBuilder<superAttack>& t) {
    t.field("attackKey", &superAttack::attackKey)
        .field("attackEffect", &superAttack::attackEffect)
        .field("timeDelay", &superAttack::timeDelay)
        .method("onClick", &superAttack::onClick);
}

void superAttack::start() {
    // The button starts full: the time since the last strike already equals the refill time.
    timeDelay += kStartUpAddition;
    timePassed = timeDelay;
    attackBtn = getComponent<tp::Image>();
    // The first child is the hint shown in the first level only; the other levels hide it.
    if (LevelSelection::SelectedLevel != 1 && !object().children().empty())
        object().children().front()->setActive(false);
}

void superAttack::update() {
    if (!attackKey.empty() && tp::joystick()->wasPressed(attackKey)) onClick();
    if (tp::OnScreenButton* button = getComponent<tp::OnScreenButton>())
        button->setEnabled(canBeAttacked);

    timePassed += world().time().deltaTime;
    if (timePassed < timeDelay) {
        // timePassed is never negative, so timeDelay is above 0 here.
        if (tp::Image* image = attackBtn.get()) image->setFillAmount(timePassed / timeDelay);
    } else {
        if (tp::Image* image = attackBtn.get()) image->setFillAmount(1.0f);
        if (!canBeAttacked) tp::trace().emit("super_attack_ready", {{"key", attackKey}});
        canBeAttacked = true;
    }
}

void superAttack::onClick() {
    if (!canBeAttacked) return;
    Attack();
}

void superAttack::Attack() {
    GamePlayReferences* refs = GamePlayReferences::Instance;
    tp::SceneObject* wolf = refs != nullptr ? refs->Player.get() : nullptr;
    if (wolf == nullptr) {
        warnOnce(warnedNoWolf_, "no wolf is set in the gameplay registry");
        return;
    }
    tp::SceneObject* effect = attackEffect.get();
    if (effect == nullptr) {
        warnOnce(warnedNoTemplate_, "no strike effect template is set");
        return;
    }
    const tp::Terrain* terrain = tp::Terrain::active();
    if (terrain == nullptr) {
        warnOnce(warnedNoTerrain_, "no terrain is active to drop the strike on");
        return;
    }

    const tp::Vec3 p = wolf->position();
    const tp::AnimalCharacter* animal = wolf->getComponent<tp::AnimalCharacter>();
    const tp::Vec3 f = animal != nullptr ? animal->forward() : wolf->forward();
    const float x = p.x + kStrikeDistance * f.x;
    const float z = p.z + kStrikeDistance * f.z;
    // The effect lands on the ground itself, even when the wolf stands on a rock or in water.
    const float y = terrain->sampleHeight({x, p.y + kStrikeDistance * f.y, z});

    // The copy is placed before it is switched on, so its strike volume is made where it lands.
    tp::SceneObject* copy = world().instantiate(*effect);
    copy->setPosition({x, y, z});
    copy->setActive(true);
    if (tp::BoxCollider* volume = copy->getComponent<tp::BoxCollider>())
        startRoutine(delay(tp::ComponentRef<tp::BoxCollider>(volume)));

    timePassed = 0;
    canBeAttacked = false;
    world().destroy(copy, kEffectSeconds);
    tp::trace().emit("super_attack_fired", {{"key", attackKey}, {"x", x}, {"z", z}});
}

tp::Routine superAttack::delay(tp::ComponentRef<tp::BoxCollider> boxCollider) {
    co_await tp::waitScaled(kStrikeVolumeSeconds);
    if (tp::BoxCollider* volume = boxCollider.get()) volume->setEnabled(false);
}

void superAttack::warnOnce(bool& warned, const std::string& why) {
    if (warned) return;
    warned = true;
    tp::logWarning("superAttack " + object().path() + ": " + why + "; no strike is made");
}
