// The analytics service as the game sees it: a sink for a handful of event kinds. The game reaches
// it only through the `Analytics` facade; a backend decides where the events go (a local queue,
// nowhere). All calls come from the main thread and return at once: delivery, queueing and
// retries are the backend's business, and no call reports failure back to the game.
#pragma once

#include <cstdint>
#include <string_view>

namespace tp {

enum class ProgressionStatus { Start, Complete, Fail };
enum class AdAction { RewardReceived, FailedShow };
enum class AdType { RewardedVideo };

// Stable lower-case names used in traces and stored events ("start", "reward_received", ...).
// The returned text is static; an out-of-range value gives "unknown".
inline const char* toString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

inline const char* toString(AdAction action) {
    switch (action) {
        case AdAction::RewardReceived:
            return "reward_received";
        case AdAction::FailedShow:
            return "failed_show";
    }
    return "unknown";
}

inline const char* toString(AdType type) {
    switch (type) {
        case AdType::RewardedVideo:
            return "rewarded_video";
    }
    return "unknown";
}

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;

    // Begins reporting. The game calls it only once the player has given consent, and may call
    // it again on later visits to the main menu; a repeated call must be harmless.
    virtual void start() = 0;

    // Ends reporting at once: the player withdrew consent. Events after it are not kept until
    // start() is called again.
    virtual void stop() = 0;

    // A design event: one colon-separated id such as "GamePlay:LevelStart:3". The id carries any
    // number the game reports; there is no separate value.
    virtual void designEvent(std::string_view eventId) = 0;

    // Progress through a level: a status, two parts ("GamePlay", "Level") and the level number.
    virtual void progressionEvent(ProgressionStatus status, std::string_view part1,
                                  std::string_view part2, std::int32_t score) = 0;

    // The outcome of a rewarded video. Both text fields are free text chosen by the game.
    virtual void adEvent(AdAction action, AdType type, std::string_view sdkName,
                         std::string_view placement) = 0;

    // The player has stopped playing.
    virtual void endSession() = 0;
};

}  // namespace tp
