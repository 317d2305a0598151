// A fail volume: the player entering it fails the level for the volume's reason. Plane is the
// same volume under the name some scenes use for water and cliff planes (the level's floor far
// below the ground, which catches a wolf gone over the edge of the world).
//
// Scene fields (registered types "failLevel" and "Plane"):
//   reason  the reason's number (game/level_play/fail_reason.h), default 0: none named; a
//           number that names no reason is logged when the volume awakes and counts as none
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"
#include "game/level_play/fail_reason.h"

class failLevel : public tp::Component {
  public:
    int reason = 0;

    static void describe(tp::TypeBuilder<failLevel>& t);

  protected:
    void awake() override;
    void onTriggerEnter(const tp::Contact& contact) override;
};

class Plane : public failLevel {
  public:
    static void describe(tp::TypeBuilder<Plane>& t);
};
