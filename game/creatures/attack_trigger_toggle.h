// Switches a set of attack volumes on and off from animation events of the scene: a bite or a
// swipe whose collider is live only around the strike.
//
// attackTriggers names the objects whose colliders are switched (every Collider on each; the
// list may be empty, and objects gone since are skipped). Bound methods:
//   enableCollider   enable every collider in attackTriggers
//   disableCollider  disable them
//   dis              timed: 1.5 scaled seconds later deactivate this component's object and
//                    activate it again at once (its components see onDisable, then onEnable)
// Main thread only.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class AttackTriggerToggle : public tp::Component {
  public:
    // Scaled seconds dis() waits before it cycles the object.
    static constexpr double kCycleDelay = 1.5;

    std::vector<tp::ObjectRef> attackTriggers;

    static void describe(tp::TypeBuilder<AttackTriggerToggle>& t);

    void enableCollider();
    void disableCollider();
    // Starts the timed cycle described above (an animation event may bind it).
    void dis();

  private:
    void setCollidersEnabled(bool enabled);
    tp::Routine cycle();
};
