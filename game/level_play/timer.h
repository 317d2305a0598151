// The level clock: counts the current task's time limit down while timerIsRunning is set and
// shows it as minutes and seconds. A task without a limit never times out. Running out of
// time fails the level the same way a fail volume does. The two shared values belong to the
// attempt being played: a clock that wakes in a newly loaded scene (a restart, the next level)
// starts stopped and without a limit, whatever the last attempt left.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

namespace tp {
class Label;
}

class Timer : public tp::Component {
  public:
    static float timeRemaining;  // seconds left; shared by the whole process
    static bool timerIsRunning;  // the clock counts down only while set

    tp::ComponentRef<tp::Label> timeText;
    tp::ObjectRef levelFailed;  // shown at a time-out when no level manager is present

    static void describe(tp::TypeBuilder<Timer>& t);

    // Loads a task's limit in seconds; 0 or less means no limit.
    static void setLimit(float seconds);
    static bool hasLimit() { return hasLimit_; }
    // The last limit loaded ran out, and no limit has been loaded since.
    static bool timedOut() { return timedOut_; }
    // "{minutes:00}:{seconds:00}" of a time in seconds: 83.7 -> "01:23", 6000 -> "100:00".
    static std::string format(float seconds);

  protected:
    void awake() override;
    void update() override;

  private:
    static bool hasLimit_;
    static bool timedOut_;
};
