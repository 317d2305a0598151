// An animal's hit points: hits from the wolf's paw (an object named "L Hand") and super attacks
// (tagged "SuperAttack") arrive through the trigger collider of this component's object, a
// child of the animal's root, which carries the animal's Enemy.
//
// "L Hand" hit (the name decides first, whatever the tag): in levels 9 and 10 it counts only
// when TimeElapsed is at least 0.5 s, elsewhere always. A counted hit on a living animal
// (Health > 0) resets TimeElapsed, takes Damage, sets the bar to Health / 100, plays the hurt
// sound and the clip HitString. Then, on every "L Hand" contact, an animal not yet dead whose
// Health is 0 or less dies: the bar's object is hidden, isDead set, the attack volume, the
// object's LocationMarker (if any, which hides its icon) and the parent's Enemy are switched
// off, the clip AnimString plays and, when this object is tagged "Enemy", the kill is reported
// to the level (Level::animalKilled), which completes its running task only when this animal
// is that task's target.
// Super attack on a living animal: at once Health = 0, bar hidden, isDead, attack volume,
// marker and Enemy off; 0.75 scaled seconds later the death clip and, for an "Enemy" object,
// the report. Death is final: later hits of either kind do nothing, and each animal reports
// at most one kill.
//
// Every frame TimeElapsed grows by the frame time; once dead, the attack volume is destroyed.
// Optional parts (bar, clip player, sound, attack volume, marker) are skipped when absent.
// Trace: "animal_hurt" {name, health} for each counted hit, "animal_died" {name, cause} at
// death ("attack" or "super_attack"); name is the animal's (the parent object's) name.
// Main thread only.
#pragma once

#include <string>

#include "engine/animal/animal_attack.h"
#include "engine/animation/animation.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "engine/ui/slider.h"

class EnemyHealth : public tp::Component {
  public:
    // The health component that started most recently; empty once that one is destroyed.
    // Set at start, never cleared.
    static tp::ComponentRef<EnemyHealth> instance;

    // Seconds between counted "L Hand" hits in levels 9 and 10.
    static constexpr float kHardLevelCooldown = 0.5f;
    // Scaled seconds from a super-attack hit to the death clip and the report.
    static constexpr double kSuperAttackDeathDelay = 0.75;

    // Scene settings.
    tp::ComponentRef<tp::Slider> Slider;        // the animal's health bar; may be absent
    int Damage = 50;                            // hit points one counted "L Hand" hit takes
    tp::ComponentRef<tp::Animation> Animation;  // the animal's clip player
    std::string AnimString;                     // the death clip
    std::string HitString = "getHit";           // the hurt clip
    int Health = 100;
    bool isDead = false;
    tp::ComponentRef<tp::AnimalAttack> mAttackTrigger;  // the animal's own attack volume

    // Taken at start: the audio source of this object.
    tp::ComponentRef<tp::AudioSource> HurtSound;
    // Seconds since the last counted "L Hand" hit (since start before the first).
    float TimeElapsed = 0;

    static void describe(tp::TypeBuilder<EnemyHealth>& t);

    // The death of a super-attack hit (see above), as a timed routine.
    tp::Routine delay();

  protected:
    void start() override;
    void update() override;
    void onTriggerEnter(const tp::Contact& contact) override;

  private:
    void pawHit();
    void die();
    // The steps both deaths share at once: bar hidden, isDead, attack volume and Enemy off.
    void silence();
    void switchOffMarker();
    void reportKill();
    std::string animalName() const;
    bool warnedNoEnemy_ = false;
};
