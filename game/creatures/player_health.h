// Counts the hits of enemy weapons on a body and fires its death animation once the points
// have run out. Only collisions with a collider tagged exactly "EWeapon" count. The test for
// death comes before the subtraction: the hit that brings Health to 0 does not kill, the next
// one does, and every weapon hit after that sets the "Death" trigger again. Nothing resets it.
// (The wolf's own hit points are its AnimalCharacter's "Health" stat; this component neither
// reads nor changes them.)
//
// Scene fields (registered type "PlayerHealth"):
//   Damage    whole number, points taken per weapon hit, default 10
//   Animator  object path to an Animator that receives the "Death" trigger; none skips it
//   Health    whole number, remaining points, default 100
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Animator;
}

class PlayerHealth : public tp::Component {
  public:
    int Damage = 10;
    tp::ComponentRef<tp::Animator> Animator;
    int Health = 100;
    bool isDead = false;  // set when the death trigger fires

    static void describe(tp::TypeBuilder<PlayerHealth>& t);

  protected:
    void onCollision(const tp::Contact& contact) override;
};
