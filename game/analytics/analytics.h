// Analytics: the game's single doorway to the analytics service. Every screen reports what the
// player does through one of these operations, and each turns into one or two service events
// with fixed, colon-separated names ("GamePlay:LevelStart:3").
//
// A static class: no instances and no state beyond the service it forwards to. It checks
// nothing and reports nothing back; consent, queueing and delivery are the service's matter, so
// events reported before `initialize` are passed through like any other. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/analytics_service.h"

class Analytics {
  public:
    Analytics() = delete;

    // The service every operation forwards to; not owned, and it must outlive its use here.
    // nullptr (the default) drops every call silently.
    static void useService(tp::AnalyticsService* service);

    // Starts the service; `val` is ignored. Every call is passed through, also repeated ones.
    static void initialize(std::int32_t val);

    // Stops the service: the player withdrew consent. A later `initialize` starts it again.
    static void stop();

    // Design event "<eventCategory>:<eventName>:<value>". A whole `value` is written as a plain
    // integer (1 → "1", -3 → "-3"); any other as the shortest text that reads back to it (1.5).
    static void LogEvent(std::string_view eventCategory, std::string_view eventName, float value);

    // Progression (Start / Complete / Fail, "GamePlay", "Level", levelNo), then the design event
    // GamePlay:LevelStart:<n> / GamePlay:LevelComplete:<n> / GamePlay:LevelFailed:<n>.
    static void LogLevelStart(std::int32_t levelNo);
    static void LogLevelComplete(std::int32_t levelNo);
    static void LogLevelFail(std::int32_t levelNo);

    // Design event "<scene>:RewardGiven_<rewardName>:<value>", then an ad event: reward received,
    // rewarded video, SDK name `scene`, placement `value` in decimal.
    static void rewardGivenToUser(std::string_view scene, std::string_view rewardName,
                                  std::int32_t value);
    // Design event "<scene>:RewardFailed_<rewardName>:<value>", then an ad event: failed to show,
    // rewarded video, SDK name `scene`, placement `value` in decimal.
    static void rewardedVideoFailed(std::string_view scene, std::string_view rewardName,
                                    std::int32_t value);

    // Design event "screenName:<screenName>".
    static void LogScreen(std::string_view screenName);

    // Tells the service that the player has stopped playing.
    static void GameOver();

  private:
    static tp::AnalyticsService* service_;
};
