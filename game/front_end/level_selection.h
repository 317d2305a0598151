// The level-selection screen: ten level buttons, all open. A press records the level in the
// class-wide SelectedLevel, which the gameplay scene reads, and starts the gameplay scene
// through the loading panel; the back button returns to the wolf selection.
//
// SelectedLevel is also the level choice shared with the gameplay scene (its next-level button
// raises it); it lives for the whole program and is not saved.
#pragma once

#include <cstddef>

#include "engine/audio_source.h"
#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class LevelSelection : public tp::Component {
  public:
    // The chosen level, 1 to 10 (0 before any choice). Not saved.
    static int SelectedLevel;

    // SelectedLevel when it indexes a list of levelCount per-level entries; otherwise logs
    // one line, falls back to level 1 and returns 1.
    static int checkedLevel(std::size_t levelCount);

    // The open level number read from the store; always 10 on this screen.
    int OpenLevels = 0;
    // The loading panel whose target is the gameplay scene.
    tp::ObjectRef LoadScreen;
    // Played when a level is chosen, and the back button's click.
    tp::ComponentRef<tp::AudioSource> LevelSelectSound;
    tp::ComponentRef<tp::AudioSource> normalSound;

    static void describe(tp::TypeBuilder<LevelSelection>& t);

    // Bound to the ten level buttons, i being the button's level, 1 to 10. Records the level,
    // vibrates when vibration is on, and 0.3 scaled seconds later shows the loading panel. The
    // time scale is put back to 1 at the press, so the wait and the panel always run. A number
    // outside 1 to 10 is bad scene data: logged once and ignored.
    void LevelSelected(int i);
    // Plays the click and 0.2 scaled seconds later loads the wolf selection directly.
    void BackBtn();
    // Writes 2 to a "Sound" still 0; otherwise pauses the listener unless sound is on.
    void SetSettings();

  protected:
    void start() override;
    void onApplicationQuit() override;

  private:
    tp::Routine hideBannerSoon();
    tp::Routine showLoadingSoon();
    tp::Routine backSoon();

    bool badLevelLogged_ = false;
};
