// Receives the button presses and animation events that start the wolf's locomotion. Before
// the first frame it takes the Animator of the wolf (GamePlayReferences::Instance->Player, the
// wolf object's own or else its first in the children); per frame it does nothing.
//
// Registered type "eventMethods", no scene fields. Bound methods:
//   "startLocomotion"  sets the wolf animator's bool "isStarted" to true (nothing without one)
//   "testing"          writes the log line "Mode Enetr"
// Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Animator;
}

class eventMethods : public tp::Component {
  public:
    tp::ComponentRef<tp::Animator> dog;  // the wolf's animator, set at start

    static void describe(tp::TypeBuilder<eventMethods>& t);

    void startLocomotion();
    void testing();

  protected:
    void start() override;
};
