// AnimalAttack: the attack volume of an animal (its jaws, its claws), on an object that carries
// a trigger collider, usually a child of the animal's root.
//
// Scene fields (registered type "AnimalAttack", by the game's combat registration):
//   damage  health points one hit takes from the wolf, default 10
//
// While the component is active and enabled, the wolf (an object tagged "Player" that carries
// an AnimalCharacter) takes applyDamage(damage) when its collider begins to touch the trigger;
// when the component becomes active and enabled while the wolf is already inside, the wolf is
// hit at once. Overlaps are followed from the trigger's begin and end contacts also while the
// component is switched off, by a small listener the component adds to its object when it
// awakes (and destroys with itself). While the object is inactive its trigger is out of the
// physics world: the listener forgets who was inside, and the contacts that still hold begin
// again (and bite, when switched on) at the first physics step after it is back. Other
// colliders (the wolf's paw, other animals) are ignored, and so is a dead wolf.
//
// Each hit emits "player_attacked" with "attacker" (the name of the animal: the nearest object
// up from this one, itself included, that carries a CharacterMover; the top of the hierarchy
// when none does), "damage" and "health" (the wolf's Health after the hit).
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"

namespace tp {

template <class T>
class TypeBuilder;

class AnimalAttack : public Component {
  public:
    float damage = 10.0f;

    static void describe(TypeBuilder<AnimalAttack>& t);

    // How many wolves are inside the trigger now, as its contacts tell.
    std::size_t wolvesInside() const;
    // The name the trace gives the attacker.
    std::string attackerName() const;

  protected:
    void awake() override;
    void onEnable() override;
    void onDestroy() override;

  private:
    class Overlaps;
    friend class Overlaps;

    void wolfEntered(SceneObject& wolf);
    void wolfLeft(SceneObject& wolf);
    void strike(SceneObject& wolf);

    std::vector<ObjectRef> inside_;  // the wolves inside, each once
    Component* overlaps_ = nullptr;  // the listener on this object; destroyed with us
};

}  // namespace tp
