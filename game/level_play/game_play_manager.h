// The manager of the level being played: starts the chosen level, applies the sound
// settings, and carries out level completion and failure. One attempt ends once: the first
// completion or failure wins until a revive resumes the attempt.
#pragma once

#include "engine/component.h"
#include "engine/reflection.h"

class GamePlayManager : public tp::Component {
  public:
    static GamePlayManager* instance;
    // Completions counted since the game started (survives scene loads).
    static int levelCompCount;

    static void describe(tp::TypeBuilder<GamePlayManager>& t);

    void LevelComplete();
    void LevelFailed();
    void SetSettings();
    void AssignPlayerPosition();
    // A revive continues the attempt: completion and failure count again.
    void resumeAttempt() { attemptOver_ = false; }
    bool attemptOver() const { return attemptOver_; }

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
    void onApplicationQuit() override;

  private:
    tp::Routine failedDelay();
    bool attemptOver_ = false;
};
