/*
 * Each update takes the frame's scaled time off the static remaining time, and the first update
 * that finds none left ends the attempt. Loading a limit does not start the clock: timerIsRunning
 * is set separately, and update does nothing until both are in place.
 */
#include "game/level_play/timer.h"

#include <cmath>
#include <cstdio>

#include "engine/device_services.h"
#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "game/level_play/game_play_manager.h"
#include "game/saved_state/game_prefs.h"

float Timer::timeRemaining = 0;
bool Timer::timerIsRunning = false;
bool Timer::hasLimit_ = false;
bool Timer::timedOut_ = false;

void Timer::describe(tp::TypeBuilder<Timer>& t) {
    t.field("timeText", &Timer::timeText).field("levelFailed", &Timer::levelFailed);
}

void Timer::setLimit(float seconds) {
    timedOut_ = false;
    hasLimit_ = seconds > 0;
    timeRemaining = hasLimit_ ? seconds : 0;
}

std::string Timer::format(float seconds) {
    // Negative times read as 00:00. Both parts round down, so 59.9 gives 00:59.
    const double s = std::max(0.0, static_cast<double>(seconds));
    const long long minutes = static_cast<long long>(std::floor(s / 60));
    const long long rest = static_cast<long long>(std::floor(std::fmod(s, 60.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, rest);
    return text;
}

void Timer::awake() {
    timerIsRunning = false;
    setLimit(0);
}

void Timer::update() {
    if (!timerIsRunning || !hasLimit_) return;
    if (timeRemaining > 0) {
        // The label gets the time before this frame's step. A step from 0.01 to -0.01 is therefore
        // handled by the next update.
        if (tp::Label* label = timeText.get()) label->setText(format(timeRemaining));
        timeRemaining -= world().time().deltaTime;
        return;
    }
    // The state is settled before LevelFailed runs, so code called from there already finds the
    // clock stopped and timedOut() true, and later updates return early.
    timeRemaining = 0;
    timerIsRunning = false;
    hasLimit_ = false;
    timedOut_ = true;
    if (tp::Label* label = timeText.get()) label->setText(format(0));
    if (GamePrefs::store().getString(GamePrefs::viberKey) == "On") tp::device().vibrate();
    if (GamePlayManager::instance != nullptr)
        GamePlayManager::instance->LevelFailed(FailReason::TimeRanOut);
    else if (tp::SceneObject* panel = levelFailed.get())
        panel->setActive(true);
}
