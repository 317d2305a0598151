// Why an attempt failed. Every way of failing names its reason when it calls
// GamePlayManager::LevelFailed, and the failed panel shows the reason's text. Scene data names a
// reason by its number (a fail volume's "reason" field, the argument of the bound method
// "LevelFailedFor").
#pragma once

#include <string_view>

enum class FailReason : int {
    None = 0,           // said nothing: the panel shows no reason
    SweptAway = 1,      // deep water
    TimeRanOut = 2,     // the task's clock reached 0
    HurtTooBadly = 3,   // the wolf's health reached 0, or a fall to a ravine floor
    LeftTheValley = 4,  // the wolf went over the edge of the world
};

// The reason of a number from scene data; FailReason::None for a number that names none.
inline FailReason failReasonOf(int code) {
    return code >= 1 && code <= 4 ? static_cast<FailReason>(code) : FailReason::None;
}

// The text the failed panel shows: "You were swept away", "Time ran out",
// "You were hurt too badly", "You left the valley"; "" for FailReason::None.
inline std::string_view failReasonText(FailReason reason) {
    switch (reason) {
        case FailReason::SweptAway:
            return "You were swept away";
        case FailReason::TimeRanOut:
            return "Time ran out";
        case FailReason::HurtTooBadly:
            return "You were hurt too badly";
        case FailReason::LeftTheValley:
            return "You left the valley";
        case FailReason::None:
            break;
    }
    return "";
}
