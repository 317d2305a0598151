/*
 * Chooses the wolf being played and holds the scene objects that other level code reaches through
 * Instance. awake picks Player and points the minimap at it; start relies on that choice when it
 * places the camera, the wolf and the first companion at the level's start point. From then on
 * update copies the wolf's health to the bar, and the canvas switches are there for the level flow
 * to call. Objects the scene does not supply are skipped.
 */
#include "game/level_play/game_play_references.h"

#include "engine/animal/animal_character.h"
#include "engine/minimap/current_minimap.h"
#include "engine/type_builder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/world.h"
#include "game/front_end/level_selection.h"
#include "game/saved_state/game_prefs.h"

GamePlayReferences* GamePlayReferences::Instance = nullptr;

void setActiveIfAlive(const tp::ObjectRef& object, bool active) {
    if (tp::SceneObject* o = object.get()) o->setActive(active);
}

void GamePlayReferences::describe(tp::TypeBuilder<GamePlayReferences>& t) {
    t.field("Players", &GamePlayReferences::Players)
        .field("companions", &GamePlayReferences::companions)
        .field("PlayerPos", &GamePlayReferences::PlayerPos)
        .field("Levels", &GamePlayReferences::Levels)
        .field("freeLookCamera", &GamePlayReferences::freeLookCamera)
        .field("slider", &GamePlayReferences::slider)
        .field("controls", &GamePlayReferences::controls)
        .field("miniMap", &GamePlayReferences::miniMap)
        .field("levelComplete", &GamePlayReferences::levelComplete)
        .field("lastLevelComplete", &GamePlayReferences::lastLevelComplete)
        .field("levelFailed", &GamePlayReferences::levelFailed)
        .field("pausePanel", &GamePlayReferences::pausePanel)
        .field("rateUsPanel", &GamePlayReferences::rateUsPanel)
        .field("watchAdRevive", &GamePlayReferences::watchAdRevive)
        .field("noInternet", &GamePlayReferences::noInternet)
        .field("storyPanel", &GamePlayReferences::storyPanel)
        .field("taskText", &GamePlayReferences::taskText)
        .field("menuLoadScreen", &GamePlayReferences::menuLoadScreen)
        .field("restartLoadScreen", &GamePlayReferences::restartLoadScreen);
}

void GamePlayReferences::awake() {
    Instance = this;
    // A stored wolf index outside the list plays the first wolf.
    const int wolf = GamePrefs::playerIndex();
    // The cast turns a negative index into a very large one, so this single comparison rejects
    // both -1 and, with four wolves, 4.
    Player = static_cast<std::size_t>(wolf) < Players.size()
                 ? Players[static_cast<std::size_t>(wolf)]
                 : tp::ObjectRef();
    // Also covers an index within the list whose reference is empty. With no wolves at all Player
    // stays empty, and the minimap is given a null target.
    if (!Player && !Players.empty()) Player = Players[0];
    if (tp::Minimap* map = tp::minimap()) map->setTarget(Player.get());
}

void GamePlayReferences::onDestroy() {
    // Leaves Instance alone if another registry has already replaced this one.
    if (Instance == this) Instance = nullptr;
}

void GamePlayReferences::start() {
    const int level = LevelSelection::checkedLevel(PlayerPos.size());
    const auto index = static_cast<std::size_t>(level - 1);
    // With no start point for the level, the camera, wolf and companion are placed at the origin
    // with no rotation.
    tp::SceneObject* startPoint = index < PlayerPos.size() ? PlayerPos[index].get() : nullptr;
    const tp::Vec3 position = startPoint != nullptr ? startPoint->position() : tp::Vec3{0, 0, 0};
    const tp::Vec3 angles = startPoint != nullptr ? startPoint->eulerAngles() : tp::Vec3{0, 0, 0};
    auto place = [&](tp::SceneObject* o) {
        if (o == nullptr) return;
        o->setPosition(position);
        o->setEulerAngles(angles);
    };
    if (tp::SceneObject* camera = freeLookCamera.get()) {
        place(camera);
        camera->setActive(true);
    }
    if (tp::SceneObject* wolf = Player.get()) {
        wolf->setActive(true);
        place(wolf);
    }
    if (!companions.empty()) {
        tp::SceneObject* companion = companions[0].get();
        place(companion);
        // The first companion is moved to the start point on every level but is active only on
        // these, and is switched off on the others even if the scene had it on.
        const bool withCompanion =
            level == 3 || level == 4 || level == 5 || level == 9 || level == 10;
        if (companion != nullptr) companion->setActive(withCompanion);
    }
}

void GamePlayReferences::update() {
    tp::Slider* bar = slider.get();
    const tp::SceneObject* wolf = Player.get();
    // While the wolf is hidden the bar keeps the last value it was given.
    if (bar == nullptr || wolf == nullptr || !wolf->activeInHierarchy()) return;
    const auto* character = wolf->getComponent<tp::AnimalCharacter>();
    if (character == nullptr) return;
    const float most = character->statMax("Health");
    // A maximum of zero counts as an empty bar, which avoids dividing by it.
    const float share = most > 0 ? character->statValue("Health") / most : 0.0f;
    // Maps the share onto the slider's own range: 30 health out of 120 is 0.25, which on a slider
    // from 0 to 200 gives 50.
    bar->setValue(bar->minValue() + share * (bar->maxValue() - bar->minValue()));
}

void GamePlayReferences::setControlsEnabled(bool enabled) {
    if (tp::Canvas* c = controls.get()) c->setEnabled(enabled);
}

void GamePlayReferences::setMiniMapEnabled(bool enabled) {
    if (tp::Canvas* c = miniMap.get()) c->setEnabled(enabled);
}
