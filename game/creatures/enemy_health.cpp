/*
 * Turns trigger contacts into damage and death. A paw contact goes through pawHit() and, once
 * Health has run out, die(); a super attack starts the routine delay(). Both deaths pass through
 * silence(), which sets isDead, and update() then finds that flag and destroys the attack volume.
 * Health above 0 is the gate for new harm, while isDead keeps the paw path from killing twice.
 */
#include "game/creatures/enemy_health.h"

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/creatures/enemy.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/level.h"

tp::ComponentRef<EnemyHealth> EnemyHealth::instance;

namespace {
constexpr const char* kPawName = "L Hand";
constexpr const char* kSuperAttackTag = "SuperAttack";
constexpr const char* kTaskTag = "Enemy";
}  // namespace

void EnemyHealth::describe(tp::TypeBuilder<EnemyHealth>& t) {
    t.field("Slider", &EnemyHealth::Slider)
        .field("Damage", &EnemyHealth::Damage)
        .field("Animation", &EnemyHealth::Animation)
        .field("AnimString", &EnemyHealth::AnimString)
        .field("HitString", &EnemyHealth::HitString)
        .field("Health", &EnemyHealth::Health)
        .field("mAttackTrigger", &EnemyHealth::mAttackTrigger);
}

void EnemyHealth::start() {
    instance = this;
    HurtSound = getComponent<tp::AudioSource>();
}

void EnemyHealth::update() {
    TimeElapsed += world().time().deltaTime;
    if (!isDead) return;
    // A dead animal bites no more: its attack volume goes for good.
    if (tp::AnimalAttack* attack = mAttackTrigger.get(); attack != nullptr && !attack->destroyed())
        world().destroyComponent(attack);
}

void EnemyHealth::onTriggerEnter(const tp::Contact& contact) {
    // The name is tested first: the wolf's paw counts as a paw even if it carries the
    // super-attack tag.
    if (contact.otherName == kPawName) {
        pawHit();
        return;
    }
    if (contact.otherTag == kSuperAttackTag && Health > 0) startRoutine(delay());
}

void EnemyHealth::pawHit() {
    const int level = LevelSelection::SelectedLevel;
    // A refused hit leaves TimeElapsed running, so it does not push back the next one: in level 9,
    // 0.3 s after a counted hit a contact takes nothing, and one at 0.6 s counts.
    const bool counts = (level != 9 && level != 10) || TimeElapsed >= kHardLevelCooldown;
    if (counts && Health > 0) {
        TimeElapsed = 0;
        // Health may pass below 0: with Damage 60 it goes 100, 40, -20, which is why the death
        // test is "0 or less".
        Health -= Damage;
        if (tp::Slider* bar = Slider.get()) bar->setValue(static_cast<float>(Health) / 100.0f);
        if (tp::AudioSource* hurt = HurtSound.get()) hurt->play();
        if (tp::Animation* clips = Animation.get()) clips->play(HitString);
        tp::trace().emit("animal_hurt", {{"name", animalName()}, {"health", Health}});
    }
    // Stands outside the counted block, so an animal whose Health is 0 from the start dies on a
    // paw contact even when the cooldown refuses the hit.
    if (!isDead && Health <= 0) die();
}

void EnemyHealth::die() {
    silence();
    tp::trace().emit("animal_died", {{"name", animalName()}, {"cause", "attack"}});
    // Must follow the HitString clip that pawHit() has just played for a killing blow.
    if (tp::Animation* clips = Animation.get()) clips->play(AnimString);
    if (object().compareTag(kTaskTag)) reportKill();
}

tp::Routine EnemyHealth::delay() {
    // Zeroed before the wait, so contacts during it fail their Health test and cannot start a
    // second death.
    Health = 0;
    silence();
    tp::trace().emit("animal_died", {{"name", animalName()}, {"cause", "super_attack"}});
    co_await tp::waitScaled(kSuperAttackDeathDelay);
    if (tp::Animation* clips = Animation.get()) clips->play(AnimString);
    if (object().compareTag(kTaskTag)) reportKill();
}

void EnemyHealth::silence() {
    if (tp::Slider* bar = Slider.get()) bar->object().setActive(false);
    // FollowPlayer reads this flag too: once it is set, chase() is no longer called, which would
    // switch the Enemy on again with the wolf far away.
    isDead = true;
    if (tp::AnimalAttack* attack = mAttackTrigger.get()) attack->setEnabled(false);
    // Nothing is left to point at: the marker goes with the animal's last breath.
    switchOffMarker();
    tp::SceneObject* parent = object().parent();
    Enemy* wanderer = parent != nullptr ? parent->getComponent<Enemy>() : nullptr;
    if (wanderer != nullptr) {
        wanderer->setEnabled(false);
    } else if (!warnedNoEnemy_) {
        warnedNoEnemy_ = true;
        tp::logWarning("EnemyHealth " + object().path() +
                       ": the parent object carries no Enemy; nothing stops its wandering");
    }
}

void EnemyHealth::switchOffMarker() {
    if (tp::Component* marker = object().getComponent("LocationMarker")) marker->setEnabled(false);
}

void EnemyHealth::reportKill() {
    // The level knows which animal its running task asks for; any other kill is only a kill.
    if (Level::instance != nullptr) Level::instance->animalKilled(object());
}

std::string EnemyHealth::animalName() const {
    const tp::SceneObject* parent = object().parent();
    return parent != nullptr ? parent->name() : object().name();
}
