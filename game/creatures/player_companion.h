// Makes a companion animal follow the wolf through the level with the navigation agent of its
// object, standing ("Idle") when it has caught up and running ("Run") otherwise.
//
// Registered type "PlayerCompanion", no scene fields. The object also carries a NavMeshAgent,
// disabled in the scene data, and an Animator with the states "Idle" and "Run"; both are
// required (without them the companion stays where it is, logged once).
//
// Before the first frame the component takes the animator and the agent of its object, turns
// the agent's up-axis update off, and 0.5 scaled seconds later enables the agent. Every frame
// it counts; on every fifth frame (count a multiple of 5) while the agent is enabled and the
// wolf (GamePlayReferences::Instance->Player) is active in the hierarchy, the agent's
// destination becomes the wolf's position and the animator plays "Idle" when the remaining
// path is at most the agent's stopping distance, "Run" otherwise (also when there is no
// complete path), even when that state is already playing. In between, and while the wolf is
// inactive, the agent walks on toward the last destination and the animation stays.
// Cost: a destination update and an animator call on one frame in five. Main thread only.
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Animator;
class NavMeshAgent;
}  // namespace tp

class PlayerCompanion : public tp::Component {
  public:
    // Frames between two follow steps.
    static constexpr int kFollowEvery = 5;
    // Scaled seconds from the first frame until the agent is enabled.
    static constexpr double kAgentDelaySeconds = 0.5;

    static void describe(tp::TypeBuilder<PlayerCompanion>& t);

    int frameCount() const { return count; }

  protected:
    void start() override;
    void update() override;

  private:
    tp::Routine setUp();

    tp::ComponentRef<tp::Animator> anim;
    tp::ComponentRef<tp::NavMeshAgent> agent;
    int count = 0;  // frames since set-up
    bool warned_ = false;
};
