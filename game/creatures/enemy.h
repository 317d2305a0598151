// An animal that roams on its own: every few seconds it picks a random point inside a box
// around the place where it started, turns toward it and walks, runs or stands there for a
// random time. It moves through the character mover on its object with its own gravity, plays
// the matching clips and makes its sound at random whole-second intervals.
//
// The component sits on the animal's root object beside a CharacterMover (required), usually an
// Animation and an AudioSource; the animal's health (EnemyHealth) sits on a child. EnemyHealth
// switches it off for good at death, FollowPlayer off while it chases the wolf and on again when
// the wolf is far. While off it gets no per-frame call and keeps its fields.
//
// Every frame, in order (units are metres, seconds and degrees):
//   1. think when timethink is 0 or less (so on the very first frame): a target drawn inside
//      startPosition + [minPositionX, maxPostionX] x [minPositionZ, maxPositionZ], a think time
//      drawn from AiDelayMin to AiDelayMax and a state drawn from 0, 1, 2 (walk, stand, run);
//      otherwise timethink counts down;
//   2. isGrounded = GroundChecking();
//   3. the target's height becomes the animal's, so everything below is horizontal;
//   4. the yaw moves toward the target by min(1, dt) of the plain angle difference (degrees in
//      [0, 360), so 350 to 10 sweeps back through 180), in every state; an animal standing on
//      its target keeps its heading;
//   5. walk / run: cross-fade (0.3 s) to Walk / Run, moveDirection turns toward the target by
//      min(1, dt * Slip), Speed = walkSpeed / RunSpeed; stand: cross-fade to Idle and no
//      horizontal move; any other state leaves direction and speed alone and plays no clip;
//   6. the mover moves by (moveDirection with y = fallvelocity) * Speed * dt, so the fall is
//      scaled by the current speed;
//   7. when not grounded in step 2, fallvelocity += GravityMult * -90 * dt (never reset).
// A collision of the animal's body with a wall, an obstacle or another body re-targets it: a
// target drawn in startPosition + [minPositionX, maxPostionX] x [minPositionZ, maxPositionZ],
// plus a whole 2, 3 or 4 on each axis, a new think time and state. The ground it stands on is
// no such collision: the terrain never is, and a solid collider is not while it lies right
// under the animal's feet.
//
// The sound loop starts at set-up and belongs to the object: switching the component off does
// not stop it, deactivating or destroying the object does. Random draws come from tp::rng().
// Main thread only.
#pragma once

#include <string>

#include "engine/animation/animation.h"
#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object_ref.h"
#include "engine/physics/character_mover.h"
#include "engine/reflection.h"

class Enemy : public tp::Component {
  public:
    // Gravity the fall builds up with, units per second squared, before GravityMult.
    static constexpr float kGravity = 90.0f;
    // Seconds of the clip cross-fades.
    static constexpr float kCrossFadeSeconds = 0.3f;

    // Scene settings (defaults as the component starts).
    float GravityMult = 1;
    float Slip = 1;                                   // per second, how fast the direction turns
    tp::ComponentRef<tp::Animation> AnimationObject;  // none: the one on this object
    float Speed = 3;                                  // units per second, set by walk and run
    float walkSpeed = 3;
    float RunSpeed = 3;
    float AiDelayMax = 10;  // seconds
    float AiDelayMin = 1;   // seconds
    tp::Vec3 targetPosition{0.0f};
    std::string Idle = "Idle";
    std::string Walk = "Walk";
    std::string Run = "Run";
    float minPositionX = 200;  // offsets of the roaming box from startPosition
    float maxPostionX = 200;
    float minPositionZ = 200;
    float maxPositionZ = 200;
    int state = 0;  // 0 walk, 1 stand, 2 run
    float fallvelocity = 0;
    tp::Vec3 moveDirection{0.0f};
    float timethink = 0;            // seconds until the next think
    float DistanceToGround = 0.1f;  // extra reach of the ground probe, units
    bool isGrounded = false;

    // Taken at set-up.
    tp::ComponentRef<tp::CharacterMover> characterController;
    tp::ComponentRef<tp::AudioSource> sound;
    tp::Vec3 startPosition{0.0f};

    static void describe(tp::TypeBuilder<Enemy>& t);

    // The ground test of each frame: false without a mover or collider on the object; true when
    // the mover's last move ended on ground; else whether a ray straight down from the centre
    // of the body's bounds, DistanceToGround + 0.1 long, meets anything but the animal itself.
    bool GroundChecking();
    // The sound loop: waits 1 to 49 whole scaled seconds, plays the sound (if any), again.
    tp::Routine PlaySound();

  protected:
    void start() override;
    void update() override;
    void onCollision(const tp::Contact& contact) override;

  private:
    void think();
    void retarget();
    // Turns toward the horizontal direction to the target (zero length: keeps the heading).
    void turn(const tp::Vec3& toTarget, float dt);
    void steer(const tp::Vec3& wanted, float dt);
    // True when the object is what the animal stands on.
    bool isUnderFoot(const tp::SceneObject& other) const;
};
