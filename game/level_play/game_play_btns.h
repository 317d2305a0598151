// The gameplay scene's buttons: pause and resume, the story panel's OK and story buttons,
// main menu, restart and next level, the rate prompt and the reset button.
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"

class GamePlayBtns : public tp::Component {
  public:
    float resetTime = 0;  // scaled seconds since the scene started or the last accepted reset

    static void describe(tp::TypeBuilder<GamePlayBtns>& t);

    void Pause();
    void Resume();
    void Menu();
    void Restart();
    // Raises the level by one (only below 10), once per scene.
    void NextLevel();
    void DestOk();
    void showStory();
    void RateUs();
    void RateLater();
    void Reset();

    // Revive: an offer over the failed panel, a rewarded video, and the wolf back 30 units on.
    void WatchAddRevive();
    void ShowRewardedAdRevive();
    void Revive();
    void RewardFailedRevive();
    void NoInterOk();
    void NoWatchAdBtn();
    // Brings the wolf back to life 30 units ahead, at the terrain's height there (its own
    // height when no terrain is active).
    void RespawnPlayer();

  protected:
    void update() override;

  private:
    tp::Routine ReviveDelay();
    bool nextLevelUsed_ = false;
};
