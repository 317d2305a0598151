#include "game/level_play/fail_level.h"

#include "game/level_play/game_play_manager.h"

void failLevel::describe(tp::TypeBuilder<failLevel>&) {}
void Plane::describe(tp::TypeBuilder<Plane>&) {}

void failLevel::onTriggerEnter(const tp::Contact& contact) {
    if (contact.otherTag != "Player") return;
    if (GamePlayManager::instance != nullptr) GamePlayManager::instance->LevelFailed();
}
