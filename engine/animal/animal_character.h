// AnimalCharacter: an animal that walks, sprints, turns, strikes and can die; the player's wolf.
// It implements AnimalController (platform/animal_controller.h).
//
// Scene fields (registered type "AnimalCharacter"):
//   walkSpeed         metres per second at full input, default 4
//   sprintSpeed       metres per second at full input while sprinting, default 8
//   turnSpeed         degrees per second it turns to face its movement, default 540
//   gravity           metres per second squared it falls with, default 20
//   maxHealth         health points, default 100 (at least 1)
//   attackVolume      object path, the striking paw: a child with a trigger collider, kept
//                     inactive except for attackDuration after each strike, so its trigger
//                     contacts happen only while striking; when empty, the descendant named
//                     "L Hand" if there is one
//   attackDuration    seconds the attack volume stays active, default 0.35
//   attackCooldown    seconds from a strike until the next may start, default 0.6
//   camera            object path, the view movement is relative to (its forward and right,
//                     flattened onto the ground); the world's axes when empty
//   playerControlled  true or false, default true: each frame the input is read from the
//                     current Joystick (engine/input/current_joystick.h): its direction, sprint
//                     while "Sprint" was pressed this frame or the stick is pushed beyond 0.95,
//                     and a strike when "Attack" was pressed
//   onDeath           a list of method bindings, called once each time health reaches 0
// Negative speeds, durations and gravity are logged when it awakes and replaced by 0.
// Bound method: "Attack". The bite events of an attack clip ("TriggerEnable", "TriggerDisabled",
// "enableCollider", "disableCollider") are received and change nothing: the attack volume is
// timed by the strike itself (attackDuration from the strike), whatever the clip shows.
//
// With an Animator on the same object it drives its state machine: each frame the float
// parameter "speed" is the horizontal distance covered over the frame per second (metres per
// second; 0 when blocked or dead) and the bool "dead" whether it is dead; each strike sets the
// trigger "Attack", which is cleared again when the strike ends.
//
// Each frame (update, scaled time) it turns toward its movement at turnSpeed and moves by
// input * speed, through a CharacterMover on the same object when there is an active one (with
// gravity; standing on the ground stops the fall), else by plain translation that keeps the
// foot on the active Terrain when there is one. At time scale 0 nothing moves.
//
// Stats: "Health" only; any other name answers 0 and is logged once per name. Damage counts
// only while stats are enabled, Health is active and the animal is alive. At 0 health the
// animal dies: "player_died" goes to the trace, movement and attack stop (modes disabled) and
// onDeath is called. It moves again after resetStat("Health") and setModesEnabled(true).
// Each strike emits "player_attack" with "path" (the attack volume's path, "" when none). A
// player-controlled animal emits "player_moving" with "moving" (true or false), "x" and "z"
// (where it stands, to the centimetre) when it starts to walk on its input and when it stops.
// Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "platform/animal_controller.h"

namespace tp {

template <class T>
class TypeBuilder;

class AnimalCharacter : public Component, public AnimalController {
  public:
    static void describe(TypeBuilder<AnimalCharacter>& t);

    // --- AnimalController --------------------------------------------------------------------
    void setMoveInput(Vec2 input) override;
    void setSprint(bool sprint) override { sprint_ = sprint; }
    bool attack() override;
    Vec3 forward() const override;
    float statValue(std::string_view stat) const override;
    float statMax(std::string_view stat) const override;
    void setStatActive(std::string_view stat, bool active) override;
    void resetStat(std::string_view stat) override;
    void setStatsEnabled(bool enabled) override { statsEnabled_ = enabled; }
    void setModesEnabled(bool enabled) override { modesEnabled_ = enabled; }
    void applyDamage(float amount) override;

    // --- state ---------------------------------------------------------------------------------
    bool isDead() const { return dead_; }
    bool modesEnabled() const { return modesEnabled_; }
    bool statsEnabled() const { return statsEnabled_; }
    bool sprinting() const { return sprint_; }
    // True while the attack volume is out.
    bool striking() const { return strikeLeft_ > 0; }
    // Metres per second the animal covered over the ground in its last frame.
    float groundSpeed() const { return groundSpeed_; }
    // The attack volume in use, or nullptr.
    SceneObject* attackVolume() const { return attackVolume_.get(); }
    bool playerControlled() const { return playerControlled_; }
    void setPlayerControlled(bool controlled) { playerControlled_ = controlled; }
    void setCamera(SceneObject* camera) { camera_ = ObjectRef(camera); }

  protected:
    void awake() override;
    void update() override;
    void onDisable() override;

  private:
    void readJoystick();
    // The movement direction in world axes for an input, length up to 1.
    Vec3 worldDirection(Vec2 input) const;
    void turnToward(const Vec3& direction, float dt);
    void moveBy(const Vec3& horizontalVelocity, float dt);
    void endStrike();
    // Traces a change between walking and standing of the player's wolf.
    void noteMoving(bool moving);
    void die();
    bool isHealth(std::string_view stat) const;
    void warnUnknownStat(std::string_view stat) const;
    // The attack binding for scene data (attack() answers whether it struck).
    void attackFromBinding() { attack(); }
    void biteEvent() {}
    // Hands speed, death and strike to the Animator on the object, when there is one.
    void driveAnimator();

    float walkSpeed_ = 4.0f;
    float sprintSpeed_ = 8.0f;
    float turnSpeed_ = 540.0f;
    float gravity_ = 20.0f;
    float maxHealth_ = 100.0f;
    ObjectRef attackVolume_;
    float attackDuration_ = 0.35f;
    float attackCooldown_ = 0.6f;
    ObjectRef camera_;
    bool playerControlled_ = true;
    std::vector<MethodCall> onDeath_;

    Vec2 moveInput_{0.0f, 0.0f};
    bool sprint_ = false;
    float health_ = 100.0f;
    bool healthActive_ = true;
    bool statsEnabled_ = true;
    bool modesEnabled_ = true;
    bool dead_ = false;
    float strikeLeft_ = 0;    // seconds the attack volume stays out
    float cooldownLeft_ = 0;  // seconds until the next strike may start
    float fallSpeed_ = 0;     // metres per second downward
    bool grounded_ = false;
    float groundSpeed_ = 0;  // metres per second covered over the ground in the last frame
    bool moving_ = false;    // walking or running on the player's input (for the trace)
    bool warnedDamage_ = false;
    mutable std::set<std::string, std::less<>> warnedStats_;
};

}  // namespace tp
