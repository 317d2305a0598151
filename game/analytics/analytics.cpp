#include "game/analytics/analytics.h"

#include <charconv>
#include <cmath>
#include <string>

tp::AnalyticsService* Analytics::service_ = nullptr;

namespace {

// Every number the game reports is a whole number and must read like one in an event id
// ("GamePlay:LevelStart:7", not "7.0"), so whole values are written in fixed notation, which
// for them has no decimal point. Anything else gets the shortest text that reads back to the
// same float. Negative zero reads as plain "0".
std::string valueText(float value) {
    if (value == 0.0f) return "0";
    char buffer[64];
    const bool whole = std::isfinite(value) && std::trunc(value) == value;
    const std::to_chars_result result =
        whole ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
              : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void reportProgression(tp::AnalyticsService* service, tp::ProgressionStatus status,
                       std::int32_t levelNo) {
    if (service != nullptr) service->progressionEvent(status, "GamePlay", "Level", levelNo);
}

}  // namespace

void Analytics::useService(tp::AnalyticsService* service) {
    service_ = service;
}

// The value carries no meaning; every caller passes 1.
void Analytics::initialize([[maybe_unused]] std::int32_t val) {
    if (service_ != nullptr) service_->start();
}

void Analytics::stop() {
    if (service_ != nullptr) service_->stop();
}

void Analytics::LogEvent(std::string_view eventCategory, std::string_view eventName, float value) {
    if (service_ == nullptr) return;
    std::string id;
    id.reserve(eventCategory.size() + eventName.size() + 16);
    id.append(eventCategory).append(":").append(eventName).append(":").append(valueText(value));
    service_->designEvent(id);
}

void Analytics::LogLevelStart(std::int32_t levelNo) {
    reportProgression(service_, tp::ProgressionStatus::Start, levelNo);
    LogEvent("GamePlay", "LevelStart", static_cast<float>(levelNo));
}

void Analytics::LogLevelComplete(std::int32_t levelNo) {
    reportProgression(service_, tp::ProgressionStatus::Complete, levelNo);
    LogEvent("GamePlay", "LevelComplete", static_cast<float>(levelNo));
}

void Analytics::LogLevelFail(std::int32_t levelNo) {
    reportProgression(service_, tp::ProgressionStatus::Fail, levelNo);
    LogEvent("GamePlay", "LevelFailed", static_cast<float>(levelNo));
}

void Analytics::rewardGivenToUser(std::string_view scene, std::string_view rewardName,
                                  std::int32_t value) {
    LogEvent(scene, "RewardGiven_" + std::string(rewardName), static_cast<float>(value));
    if (service_ != nullptr) {
        service_->adEvent(tp::AdAction::RewardReceived, tp::AdType::RewardedVideo, scene,
                          std::to_string(value));
    }
}

void Analytics::rewardedVideoFailed(std::string_view scene, std::string_view rewardName,
                                    std::int32_t value) {
    LogEvent(scene, "RewardFailed_" + std::string(rewardName), static_cast<float>(value));
    if (service_ != nullptr) {
        service_->adEvent(tp::AdAction::FailedShow, tp::AdType::RewardedVideo, scene,
                          std::to_string(value));
    }
}

void Analytics::LogScreen(std::string_view screenName) {
    if (service_ != nullptr) service_->designEvent("screenName:" + std::string(screenName));
}

void Analytics::GameOver() {
    if (service_ != nullptr) service_->endSession();
}
