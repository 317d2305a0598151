// The manager of the level being played: starts the chosen level, applies the sound
// settings, and carries out level completion and failure. One attempt ends once: the first
// completion or failure wins until a revive resumes the attempt. A failure carries its reason,
// which the failed panel shows; a wolf swept away by deep water sinks while the panel waits.
//
// Scene fields (registered type "GamePlayManager"):
//   reasonText  label path, the failed panel's line that names the reason; none shows none
// Bound methods: "LevelComplete", "LevelFailed" (no reason), "LevelFailedFor" (the reason's
// number, game/level_play/fail_reason.h), "SetSettings", "AssignPlayerPosition".
#pragma once

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"
#include "game/level_play/fail_reason.h"

namespace tp {
class Label;
}

class GamePlayManager : public tp::Component {
  public:
    static GamePlayManager* instance;
    // Completions counted since the game started (survives scene loads).
    static int levelCompCount;

    tp::ComponentRef<tp::Label> reasonText;

    static void describe(tp::TypeBuilder<GamePlayManager>& t);

    void LevelComplete();
    void LevelFailed() { LevelFailed(FailReason::None); }
    void LevelFailed(FailReason reason);
    // The scene data's form: the reason's number.
    void LevelFailedFor(int reason) { LevelFailed(failReasonOf(reason)); }
    // The reason of the last failure (None before any).
    FailReason failReason() const { return failReason_; }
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
    // Lowers the wolf through the water until the failed panel comes.
    tp::Routine sinkPlayer();
    void startSinking();
    void stopSinking();
    bool attemptOver_ = false;
    FailReason failReason_ = FailReason::None;
    bool sinking_ = false;
    tp::ObjectRef sinkingWolf_;
    tp::ObjectRef heldCamera_;
};
