#include "game/creatures/follow_player.h"

#include <cmath>

#include "engine/animal/animal_character.h"
#include "engine/audio_source.h"
#include "engine/scene_object.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "game/level_play/game_play_references.h"

namespace {

constexpr const char* kWolfTag = "Player";
constexpr const char* kUntagged = "Untagged";
constexpr const char* kEnemyTag = "Enemy";
// Closer than this the wolf gives no direction to look in.
constexpr float kMinLook = 1e-4f;
// Steeper than this (the sine of the pitch) a look has no usable up direction.
constexpr float kMaxLookUp = 0.9999f;

void tagUntagged(tp::SceneObject& object) {
    if (!object.activeInHierarchy()) return;
    if (object.compareTag(kUntagged)) object.setTag(kEnemyTag);
    for (tp::SceneObject* child : object.children())
        tagUntagged(*child);
}

}  // namespace

void FollowPlayer::describe(tp::TypeBuilder<FollowPlayer>& t) {
    t.field("EnemyHealth", &FollowPlayer::EnemyHealth)
        .field("AnimationObject", &FollowPlayer::AnimationObject)
        .method("TriggerEnable", &FollowPlayer::TriggerEnable)
        .method("TriggerDisabled", &FollowPlayer::TriggerDisabled);
}

void FollowPlayer::start() {
    target = world().findWithTag(kWolfTag);
    agent = getComponent<tp::NavMeshAgent>();
    if (tp::NavMeshAgent* nav = agent.get()) nav->setUpdateUpAxis(false);
    patroling = getComponent<Enemy>();
    if (!AnimationObject) AnimationObject = getComponent<tp::Animation>();
    if (!EnemyHealth) EnemyHealth = object().getComponentInChildren<::EnemyHealth>();
    tagUntagged(object());
}

void FollowPlayer::update() {
    TimeElapsed -= world().time().deltaTime;
    const ::EnemyHealth* health = EnemyHealth.get();
    const bool dead = health != nullptr && health->isDead;
    tp::SceneObject* wolf = target.get();
    tp::NavMeshAgent* nav = agent.get();
    if (wolf != nullptr && nav != nullptr && nav->enabled() && !dead) {
        chase(*wolf, *nav);
    } else if (dead) {
        // The agent would otherwise go on along its last path and drag the body with it.
        if (nav != nullptr) nav->setStopped(true);
        world().destroyComponent(this);
    }
    if (wolf != nullptr) lookAt(wolf->position());
}

void FollowPlayer::chase(tp::SceneObject& wolf, tp::NavMeshAgent& nav) {
    nav.setDestination(wolf.position());
    const float remaining = nav.remainingDistance();
    const bool near = remaining < kChaseRadius;
    Enemy* wanderer = patroling.get();
    if (wanderer != nullptr) wanderer->setEnabled(!near);
    nav.setStopped(!near);
    if (near != chasing_) {
        chasing_ = near;
        tp::trace().emit(near ? "chase_begun" : "chase_given_up", {{"name", object().name()}});
    }

    const float stopping = nav.stoppingDistance();
    tp::Animation* clips = AnimationObject.get();
    if (remaining > stopping && near && clips != nullptr && !clips->isPlaying(kRunClip))
        clips->play(kRunClip);
    if (remaining <= stopping && wolfCanBeAttacked() && TimeElapsed < 0) {
        TimeElapsed = kAttackCooldown;
        if (clips != nullptr) {
            clips->play(kAttackClip);
            if (tp::AudioSource* sound = getComponent<tp::AudioSource>()) sound->play();
        }
    }
}

bool FollowPlayer::wolfCanBeAttacked() const {
    // A dead wolf is never bitten, even in the frame it died, before its bar has shown it.
    const tp::SceneObject* wolf = target.get();
    const tp::AnimalCharacter* character =
        wolf != nullptr ? wolf->getComponent<tp::AnimalCharacter>() : nullptr;
    if (character != nullptr && character->isDead()) return false;
    if (const GamePlayReferences* refs = GamePlayReferences::Instance)
        if (const tp::Slider* bar = refs->slider.get()) return bar->value() > 0;
    return true;
}

void FollowPlayer::lookAt(const tp::Vec3& point) {
    tp::SceneObject& self = object();
    const tp::Vec3 toward = point - self.position();
    const float distance = glm::length(toward);
    if (distance < kMinLook) return;
    const tp::Vec3 direction = toward / distance;
    // A wolf straight above or below gives no heading: the animal keeps the one it has.
    if (std::abs(direction.y) > kMaxLookUp) return;
    // quatLookAt turns -z onto the direction; the engine's objects face +z.
    self.setRotation(glm::quatLookAt(-direction, tp::kUp));
}

void FollowPlayer::TriggerEnable() {
    const ::EnemyHealth* health = EnemyHealth.get();
    if (health == nullptr || health->isDead) return;
    setAttackVolume(true);
    startRoutine(Dead());
}

void FollowPlayer::TriggerDisabled() {
    setAttackVolume(false);
}

tp::Routine FollowPlayer::Dead() {
    co_await tp::waitScaled(kAttackPulse);
    setAttackVolume(false);
}

void FollowPlayer::setAttackVolume(bool on) {
    // Always the animal's own volume: with several pursuers in a level each one's strike may
    // only ever open its own jaws.
    const ::EnemyHealth* health = EnemyHealth.get();
    if (health == nullptr) return;
    tp::AnimalAttack* attack = health->mAttackTrigger.get();
    if (attack != nullptr && !attack->destroyed()) attack->setEnabled(on);
}
