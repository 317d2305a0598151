/*
 * Reacts to the player entering a trigger by removing the current minimap icon and then reporting
 * the task complete.
 */
#include "game/level_play/finish.h"

#include "engine/minimap/current_minimap.h"
#include "game/level_play/level.h"

void Finish::describe(tp::TypeBuilder<Finish>&) {}

void Finish::onTriggerEnter(const tp::Contact& contact) {
    if (contact.otherTag != "Player") return;
    if (tp::Minimap* map = tp::minimap()) map->removeCurrentItemIcon();
    if (Level::instance != nullptr) Level::instance->taskComplete();
}
