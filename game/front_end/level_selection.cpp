/*
 * Runs the level-selection screen: on start it sets the open-level count to 10, applies the sound
 * setting and labels the screen as 2 for BGMLoop. A press on a level button stores the level in
 * the class-wide SelectedLevel, and a routine then waits briefly and activates the loading panel.
 * Code that holds a per-level list reads the choice back through checkedLevel(), which replaces a
 * value that does not fit.
 */
#include "game/front_end/level_selection.h"

#include <string>

#include "engine/audio_listener.h"
#include "engine/device_services.h"
#include "engine/log.h"
#include "engine/type_builder.h"
#include "engine/world.h"
#include "game/analytics/analytics.h"
#include "game/front_end/bgm_loop.h"
#include "game/front_end/screen_actions.h"
#include "game/saved_state/game_prefs.h"

namespace {

constexpr int kLevelCount = 10;
constexpr int kWolfSelectionScene = 1;

}  // namespace

int LevelSelection::SelectedLevel = 0;

int LevelSelection::checkedLevel(std::size_t levelCount) {
    // The limit is the shorter of the list and 10. With 6 entries and SelectedLevel 8 the limit is
    // 6, so 8 is logged and replaced by level 1.
    const std::size_t limit = levelCount < 10 ? levelCount : 10;
    if (SelectedLevel >= 1 && static_cast<std::size_t>(SelectedLevel) <= limit)
        return SelectedLevel;
    tp::logWarning("Selected level " + std::to_string(SelectedLevel) + " is outside 1 to " +
                   std::to_string(limit) + "; playing level 1");
    // Stored as well as returned, so that other readers of SelectedLevel get the same level.
    SelectedLevel = 1;
    return 1;
}

void LevelSelection::describe(tp::TypeBuilder<LevelSelection>& t) {
    t.field("LoadScreen", &LevelSelection::LoadScreen)
        .field("LevelSelectSound", &LevelSelection::LevelSelectSound)
        .field("normalSound", &LevelSelection::normalSound)
        .method("LevelSelected", &LevelSelection::LevelSelected)
        .method("BackBtn", &LevelSelection::BackBtn)
        .method("SetSettings", &LevelSelection::SetSettings);
}

void LevelSelection::start() {
    // Every level is open.
    GamePrefs::SetOpenLevelNumber(kLevelCount);
    OpenLevels = GamePrefs::GetOpenLevelNumber();
    SetSettings();
    startRoutine(hideBannerSoon());
    BGMLoop::activeScene = 2;
}

void LevelSelection::onApplicationQuit() {
    Analytics::LogEvent("LevelSelection", "QuitGame", 1);
}

// A stored 2 leaves the listener as it is: nothing here lifts a pause that is already set.
void LevelSelection::SetSettings() {
    const int sound = GamePrefs::GetSound();
    if (sound == 0)
        GamePrefs::SetSound(2);
    else if (sound != 2)
        tp::AudioListener::setPaused(true);
}

tp::Routine LevelSelection::hideBannerSoon() {
    // The two waits add up to 1.5 scaled seconds after start().
    co_await tp::waitScaled(1);
    co_await tp::waitScaled(0.5);
    hideBannerIfLive();
}

void LevelSelection::LevelSelected(int i) {
    // The gameplay scene indexes its levels with SelectedLevel - 1: nothing outside 1 to 10
    // may reach it.
    if (i < 1 || i > kLevelCount) {
        if (!badLevelLogged_)
            tp::logWarning("level button with level " + std::to_string(i) +
                           " ignored; level buttons pass 1 to 10");
        badLevelLogged_ = true;
        return;
    }
    world().setTimeScale(1);
    OpenLevels = GamePrefs::GetOpenLevelNumber();
    SelectedLevel = i;
    if (GamePrefs::GetVibration() == 2) tp::device().vibrate();
    // Tested against the count just read: with the 10 written by start(), level 10 still passes.
    if (i > OpenLevels) return;
    playIfPresent(LevelSelectSound);
    startRoutine(showLoadingSoon());
}

tp::Routine LevelSelection::showLoadingSoon() {
    co_await tp::waitScaled(0.3);
    startLoadingPanel(world(), LoadScreen);
}

void LevelSelection::BackBtn() {
    playIfPresent(normalSound);
    startRoutine(backSoon());
}

tp::Routine LevelSelection::backSoon() {
    co_await tp::waitScaled(0.2);
    loadSceneNow(kWolfSelectionScene);
}
