/*
 * Steers a navigation agent and its animation from two places that share the same references. A
 * routine begun in start looks both up and, after a wait, enables the agent; until then update
 * finds it null or disabled and does nothing but count frames.
 */
#include "game/creatures/player_companion.h"

#include <limits>

#include "engine/animation/animator.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/scene_object.h"
#include "engine/type_builder.h"
#include "game/level_play/game_play_references.h"

void PlayerCompanion::describe(tp::TypeBuilder<PlayerCompanion>&) {}

void PlayerCompanion::start() {
    startRoutine(setUp());
}

tp::Routine PlayerCompanion::setUp() {
    count = 0;
    anim = getComponent<tp::Animator>();
    agent = getComponent<tp::NavMeshAgent>();
    if (!anim || !agent) {
        if (!warned_)
            tp::logWarning("PlayerCompanion " + object().path() +
                           ": needs a NavMeshAgent and an Animator on its object; it stays put");
        warned_ = true;
    }
    if (tp::NavMeshAgent* a = agent.get()) a->setUpdateUpAxis(false);
    // The agent starts only once the level has placed the companion at the wolf's start point.
    co_await tp::waitScaled(kAgentDelaySeconds);
    if (tp::NavMeshAgent* a = agent.get()) a->setEnabled(true);
}

void PlayerCompanion::update() {
    // The count restarts at a multiple of kFollowEvery instead of overflowing on a long run.
    if (count >= std::numeric_limits<int>::max() - kFollowEvery) count = 0;
    ++count;
    tp::NavMeshAgent* a = agent.get();
    // With kFollowEvery at 5, counts 5 and 10 get through while 6 to 9 return here. The null test
    // must stay ahead of enabled().
    if (count % kFollowEvery != 0 || a == nullptr || !a->enabled()) return;
    GamePlayReferences* refs = GamePlayReferences::Instance;
    tp::SceneObject* wolf = refs != nullptr ? refs->Player.get() : nullptr;
    if (wolf == nullptr || !wolf->activeInHierarchy()) return;

    a->setDestination(wolf->position());
    tp::Animator* animator = anim.get();
    if (animator == nullptr) return;
    // Equality counts as arrived: with a stopping distance of 2, a remaining 2 plays "Idle" and
    // 2.5 plays "Run".
    animator->play(a->remainingDistance() <= a->stoppingDistance() ? "Idle" : "Run");
}
