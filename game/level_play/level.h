// A level's script: an ordered list of tasks, each introduced by a story. Confirming the
// story starts the task; a finished task is followed by 3 scaled seconds, an optional cut
// scene (or 3 more seconds), and the next story, until the last task completes the level.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object_ref.h"
#include "engine/reflection.h"

class Level : public tp::Component {
  public:
    static Level* instance;

    std::vector<tp::ObjectRef> tasks;
    std::vector<tp::ObjectRef> startScene;  // per task, shown with its story
    std::vector<std::string> taskTexts;     // per task, the story text
    std::vector<tp::ObjectRef> cutScenes;   // per task, played after it
    std::vector<float> cutSceneTime;        // scaled seconds per cut scene
    std::vector<float> taskTimeLimits;      // seconds per task; 0 or missing: no limit
    int taskCount = 0;

    static void describe(tp::TypeBuilder<Level>& t);

    // Starts the current task (the story panel's OK button).
    void activePlayer();
    // The current task is done. Calls while the pause after a task runs, and after the last
    // task, are ignored: a task counts once.
    void taskComplete();

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    tp::Routine delay();
    void showStory();
    bool completing_ = false;
};
