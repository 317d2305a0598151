/*
 * Fails the running level when an object tagged Player enters the volume, after awake has reduced
 * an unknown reason number to 0.
 */
#include "game/level_play/fail_level.h"

#include <string>

#include "engine/log.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/level_play/game_play_manager.h"

void failLevel::describe(tp::TypeBuilder<failLevel>& t) {
    t.field("reason", &failLevel::reason);
}
void Plane::describe(tp::TypeBuilder<Plane>& t) {
    // reason is inherited, so &Plane::reason has type int failLevel::*; the cast turns it into a
    // member pointer of Plane for the builder.
    t.field("reason", static_cast<int Plane::*>(&Plane::reason));
}

void failLevel::awake() {
    if (reason != 0 && failReasonOf(reason) == FailReason::None) {
        tp::logWarning(object().path() + ": fail volume reason " + std::to_string(reason) +
                       " names no reason (expected 0 to 4); it fails the level without one");
        reason = 0;
    }
}

void failLevel::onTriggerEnter(const tp::Contact& contact) {
    if (contact.otherTag != "Player") return;
    if (GamePlayManager::instance != nullptr)
        GamePlayManager::instance->LevelFailed(failReasonOf(reason));
}
