// A patch of healing herbs a level offers: the wolf walking into its trigger volume while hurt
// eats them and is healed to full health. The heal effect then shows on the wolf (its object
// is switched on, so its playHealParticles moves it onto the wolf, and its delay() switches it
// off 3 scaled seconds later) and the patch is gone for the rest of the attempt (its object is
// switched off). A wolf at full health, a dead one, or anything else walking in leaves the
// herbs for later.
//
// Scene fields (registered type "HealingHerbs"):
//   healEffect  object path, the heal effect object (with playHealParticles); none shows
//               nothing and the wolf is still healed
// Trace: "player_healed" with "health" (the wolf's Health after eating).
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class HealingHerbs : public tp::Component {
  public:
    tp::ObjectRef healEffect;

    static void describe(tp::TypeBuilder<HealingHerbs>& t);

  protected:
    void onTriggerEnter(const tp::Contact& contact) override;
};
