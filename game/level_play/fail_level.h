// A fail volume: the player entering it fails the level. Plane is the same volume under the
// name some scenes use for water and cliff planes.
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"

class failLevel : public tp::Component {
  public:
    static void describe(tp::TypeBuilder<failLevel>& t);

  protected:
    void onTriggerEnter(const tp::Contact& contact) override;
};

class Plane : public failLevel {
  public:
    static void describe(tp::TypeBuilder<Plane>& t);
};
