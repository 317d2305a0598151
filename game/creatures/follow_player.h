// Turns a wandering animal into one that hunts the wolf. While the wolf is 50 units of path or
// more away (along the navigation mesh, not in a straight line) the animal wanders (Enemy);
// nearer, it stops wandering and runs after the wolf with its NavMeshAgent, and once within
// the agent's stopping distance it attacks, at most once every 3 seconds and only while the
// wolf's health bar is above 0. Animation events of the scene switch the animal's own attack
// volume (the mAttackTrigger of its own EnemyHealth) on around each strike. When the animal
// dies, its agent is stopped where it stands and this component removes itself.
//
// The component sits on the animal's root beside Enemy, a NavMeshAgent, usually an Animation
// and an AudioSource; EnemyHealth sits on a child.
//
// Set-up (start): target = the object tagged "Player"; the agent on this object, its up-axis
// update off; patroling = the Enemy on this object; AnimationObject, when unset, the Animation
// on this object; EnemyHealth, when unset, the first one below this object; every active
// object of the animal's hierarchy still tagged "Untagged" is tagged "Enemy".
//
// Every frame:
//   1. TimeElapsed -= dt;
//   2. with a target, an enabled agent and a living animal: the destination is the wolf's
//      position; remaining path < 50: Enemy off and the agent moves, else Enemy on and the
//      agent stopped; beyond the stopping distance and < 50: clip "run" (kept running when it
//      already plays); within the stopping distance, the wolf's bar above 0 and TimeElapsed
//      below 0: TimeElapsed = 3, clip "Attack" and the sound;
//   3. a dead animal: the agent is stopped and the component destroyed (end of the frame);
//   4. with a target, the animal looks at it (pitch included).
// A dead wolf is never attacked, whatever its bar shows (the bar follows its health once a
// frame, GamePlayReferences); without the bar (no GamePlayReferences or no slider) the wolf's
// own health alone decides.
// Trace: "chase_begun" {name} when the path to the wolf drops below 50, "chase_given_up"
// {name} when it grows to 50 or more again; name is this object's name.
// Main thread only.
#pragma once

#include "engine/animation/animation.h"
#include "engine/component.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "game/creatures/enemy.h"
#include "game/creatures/enemy_health.h"

class FollowPlayer : public tp::Component {
  public:
    // Units of remaining path below which the chase is on.
    static constexpr float kChaseRadius = 50.0f;
    // Seconds between attacks.
    static constexpr float kAttackCooldown = 3.0f;
    // Scaled seconds the attack volume stays on after TriggerEnable.
    static constexpr double kAttackPulse = 0.5;
    static constexpr const char* kRunClip = "run";
    static constexpr const char* kAttackClip = "Attack";

    // Scene settings.
    tp::ComponentRef<::EnemyHealth> EnemyHealth;  // the animal's own health
    tp::ComponentRef<tp::Animation> AnimationObject;

    // Taken at set-up.
    tp::ObjectRef target;  // the wolf
    tp::ComponentRef<tp::NavMeshAgent> agent;
    tp::ComponentRef<Enemy> patroling;
    float TimeElapsed = 0;  // attack cooldown; an attack may come below 0

    static void describe(tp::TypeBuilder<FollowPlayer>& t);

    // Animation events: switch the animal's own attack volume on (and off again kAttackPulse
    // later) or off. Nothing happens without one or once the animal is dead.
    void TriggerEnable();
    void TriggerDisabled();
    // The timed switch-off that TriggerEnable starts.
    tp::Routine Dead();

  protected:
    void start() override;
    void update() override;

  private:
    void chase(tp::SceneObject& wolf, tp::NavMeshAgent& nav);
    void lookAt(const tp::Vec3& point);
    void setAttackVolume(bool on);
    bool wolfCanBeAttacked() const;
    bool chasing_ = false;
};
