/*
 * Takes a level through its tasks in order: story, task, completion, cut scene, then the next
 * story or the end of the level. taskCount is the shared index into the lists, so a task's story,
 * time limit, target and cut scene must sit at the same position. activePlayer starts a task,
 * taskComplete ends it, and the delay routine moves on to the next. running_ and completing_
 * record which stage the task is in and keep a repeated call from starting or ending it twice.
 */
#include "game/level_play/level.h"

#include "engine/minimap/current_minimap.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/ui/label.h"
#include "engine/world.h"
#include "game/ads/mob_ads_network.h"
#include "game/front_end/level_selection.h"
#include "game/level_play/game_play_manager.h"
#include "game/level_play/game_play_references.h"
#include "game/level_play/timer.h"

Level* Level::instance = nullptr;

namespace {
// Gives null for an index outside the list, so a list may be shorter than tasks and simply has
// nothing for the later ones. The pointer leads into the vector and holds only while the vector is
// unchanged.
template <class T>
const T* entry(const std::vector<T>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(index)];
}
tp::SceneObject* objectAt(const std::vector<tp::ObjectRef>& list, int index) {
    const tp::ObjectRef* ref = entry(list, index);
    return ref != nullptr ? ref->get() : nullptr;
}
}  // namespace

void Level::describe(tp::TypeBuilder<Level>& t) {
    t.field("tasks", &Level::tasks)
        .field("startScene", &Level::startScene)
        .field("taskTexts", &Level::taskTexts)
        .field("cutScenes", &Level::cutScenes)
        .field("cutSceneTime", &Level::cutSceneTime)
        .field("taskTimeLimits", &Level::taskTimeLimits)
        .field("taskTargets", &Level::taskTargets)
        .field("taskCount", &Level::taskCount)
        .method("activePlayer", &Level::activePlayer)
        .method("taskComplete", &Level::taskComplete);
}

void Level::awake() {
    instance = this;
    for (const auto& task : tasks)
        setActiveIfAlive(task, false);
}

void Level::onDestroy() {
    if (instance == this) instance = nullptr;
}

void Level::start() {
    // Without intro objects no story opens here, and the first task waits for a call to
    // activePlayer.
    if (startScene.empty()) return;
    showStory();
}

// Leaves running_ untouched, which is how activePlayer later tells a new task from one whose story
// was read again.
void Level::showStory() {
    if (tp::SceneObject* intro = objectAt(startScene, taskCount)) intro->setActive(true);
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (refs == nullptr) return;
    if (const std::string* text = entry(taskTexts, taskCount))
        if (tp::Label* label = refs->taskText.get()) label->setText(*text);
    setActiveIfAlive(refs->storyPanel, true);
    refs->setControlsEnabled(false);
    refs->setMiniMapEnabled(false);
}

void Level::activePlayer() {
    // Refuses a start while delay is still finishing the last task, and after the final one, when
    // taskCount equals the number of tasks.
    if (completing_ || taskCount >= static_cast<int>(tasks.size())) return;
    if (running_) {
        // The story was read again in the middle of the task: the task and its clock go on
        // from where they stood.
        Timer::timerIsRunning = true;
        return;
    }
    running_ = true;
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
    if (tp::SceneObject* intro = objectAt(startScene, taskCount)) intro->setActive(false);
    if (tp::SceneObject* task = objectAt(tasks, taskCount)) task->setActive(true);
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (refs != nullptr) {
        setActiveIfAlive(refs->Player, true);
        refs->setControlsEnabled(true);
    }
    // The limit is loaded before the clock runs, so the task does not begin on the 0 left from the
    // story.
    Timer::setLimit(currentTimeLimit());
    Timer::timerIsRunning = true;
    if (refs != nullptr) refs->setMiniMapEnabled(true);
    tp::trace().emit("task_started",
                     {{"level", LevelSelection::SelectedLevel}, {"task", taskCount}});
}

void Level::taskComplete() {
    if (completing_ || taskCount >= static_cast<int>(tasks.size())) return;
    // Stays set until delay has raised taskCount, so a second kill or call during the wait cannot
    // complete the same task again.
    completing_ = true;
    running_ = false;
    if (tp::Minimap* map = tp::minimap()) map->removeCurrentItemIcon();
    Timer::timerIsRunning = false;
    // A done task has no time left to lose, whoever sets the clock running before the next.
    Timer::setLimit(0);
    if (MobAdsNetwork* ads = MobAdsNetwork::live()) ads->HideBanner();
    tp::trace().emit("task_completed",
                     {{"level", LevelSelection::SelectedLevel}, {"task", taskCount}});
    startRoutine(delay());
}

void Level::animalKilled(const tp::SceneObject& health) {
    const tp::SceneObject* target = currentTarget();
    if (target == nullptr) return;
    // The object reported may be the target itself or its direct child; anything nested deeper
    // does not match.
    if (&health == target || health.parent() == target) taskComplete();
}

tp::SceneObject* Level::currentTarget() const {
    if (completing_) return nullptr;
    return objectAt(taskTargets, taskCount);
}

float Level::currentTimeLimit() const {
    const float* limit = entry(taskTimeLimits, taskCount);
    // A missing, zero or negative limit becomes 0, the same value the timer is given between
    // tasks.
    return limit != nullptr && *limit > 0 ? *limit : 0.0f;
}

// Carries the level from a finished task to what follows. With a cut scene of 5 seconds the move
// comes after 3 + 5 = 8 scaled seconds; without one it comes after 3 + 3 = 6.
tp::Routine Level::delay() {
    if (GamePlayReferences* refs = GamePlayReferences::Instance) {
        refs->setControlsEnabled(false);
        refs->setMiniMapEnabled(false);
    }
    co_await tp::waitScaled(3.0);
    GamePlayReferences* refs = GamePlayReferences::Instance;
    if (LevelSelection::SelectedLevel == 3 && refs != nullptr && !refs->companions.empty())
        setActiveIfAlive(refs->companions[0], false);
    Timer::timerIsRunning = false;
    if (tp::SceneObject* cut = objectAt(cutScenes, taskCount)) {
        cut->setActive(true);
        const float* seconds = entry(cutSceneTime, taskCount);
        co_await tp::waitScaled(seconds != nullptr ? *seconds : 0.0f);
        // Looked up again because the object may have gone during the wait; taskCount has not
        // moved yet, so it is the same entry.
        if (tp::SceneObject* c = objectAt(cutScenes, taskCount)) c->setActive(false);
    } else {
        co_await tp::waitScaled(3.0);
    }
    if (tp::SceneObject* task = objectAt(tasks, taskCount)) task->setActive(false);
    // Raised only after the old task is hidden, since the lookups above use it, and before
    // completing_ is cleared, so that new calls meet the next task.
    ++taskCount;
    completing_ = false;
    if (taskCount < static_cast<int>(tasks.size())) {
        // The story of the next task is read without a clock: its limit loads when it starts.
        Timer::setLimit(0);
        Timer::timerIsRunning = true;
        showStory();
    } else if (GamePlayManager::instance != nullptr) {
        // Reached once taskCount equals the number of tasks, for example 3 after the third of
        // three. LevelComplete does nothing if the attempt has already ended in failure.
        GamePlayManager::instance->LevelComplete();
    }
}
