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
    // Per task, the animal a hunt task asks for (its root or its health object); empty for a
    // task that asks for no kill. Only this animal's death completes its task.
    std::vector<tp::ObjectRef> taskTargets;
    int taskCount = 0;

    static void describe(tp::TypeBuilder<Level>& t);

    // Starts the current task (the story panel's OK button). While that task already runs
    // (its story reopened from the Story button) it only sets the clock running again: the
    // task's limit loads once, when the task starts.
    void activePlayer();
    // The current task is done. Calls while the pause after a task runs, and after the last
    // task, are ignored: a task counts once.
    void taskComplete();
    // An animal with this health object died: the current task is complete when that animal is
    // the task's target, and nothing happens otherwise (a pursuer of the level, a guard, an
    // animal of a task that asks for no kill).
    void animalKilled(const tp::SceneObject& health);
    // The current task's target, or nullptr (the task asks for no kill, or it is done and the
    // pause after it runs).
    tp::SceneObject* currentTarget() const;
    // The current task's time limit in seconds; 0 when it has none.
    float currentTimeLimit() const;

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    tp::Routine delay();
    void showStory();
    bool completing_ = false;
    bool running_ = false;  // the current task has been started and is not yet done
};
