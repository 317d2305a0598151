/*
 * Tests an attempt at a level from the opening story to its end. The tests report progress through
 * Level::instance or end the attempt through GamePlayManager::instance, then step the world past
 * the pauses and check the panels, the trace and the analytics. Both instances belong to the
 * loaded scene, so they are fetched anew at each use and not kept across load(). Many waits stop
 * just short of a pause's end and then just past it, which pins its length.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/ui/label.h"
#include "game/level_play/book_reading_script.h"
#include "game/level_play/game_play_btns.h"
#include "game/level_play/level.h"
#include "tests/game/level_play/gameplay_harness.h"
#include "tests/support/log_capture.h"

namespace tp {
namespace {

// Plays level 1 through its two tasks. A finished task is followed by a pause of 6 s, then by the
// next story or, after the last one, by the completion panel.
TEST(LevelFlow, StoryTaskPauseNextStoryAndCompletion) {
    GameplayHarness h(1);
    h.seconds(0.1);
    EXPECT_TRUE(h.active("/Levels/Level1"));
    EXPECT_FALSE(h.active("/Levels/Level2"));
    EXPECT_TRUE(h.active("/Canvas/StoryPanel"));
    EXPECT_TRUE(h.active("/Levels/Level1/Intro1"));
    EXPECT_FALSE(h.active("/Levels/Level1/Task1"));
    EXPECT_TRUE(h.active("/Wolves/Wolf0"));
    EXPECT_EQ(h.at("/Wolves/Wolf0")->position(), (Vec3{10, 0, 5}));
    EXPECT_EQ(h.designIds().front(), "GamePlay:LevelStart:1");

    h.component<GamePlayBtns>("/Manager")->DestOk();
    EXPECT_FALSE(h.active("/Canvas/StoryPanel"));
    EXPECT_TRUE(h.active("/Levels/Level1/Task1"));
    EXPECT_FALSE(h.active("/Levels/Level1/Intro1"));
    EXPECT_TRUE(Timer::timerIsRunning);
    EXPECT_TRUE(Timer::hasLimit());

    // The task has to be under way before it is reported complete.
    h.seconds(1);
    Level::instance->taskComplete();
    Level::instance->taskComplete();  // a second report of the same task is ignored
    // Taken at the moment of the report, to show further down that task_completed is traced then
    // and not after the pause.
    const double done = h.world->time().realTime;
    // 5.9 s is just short of the 6 s pause, and the 0.2 s after it takes the total to 6.1.
    h.seconds(5.9);
    EXPECT_FALSE(h.active("/Canvas/StoryPanel"));
    h.seconds(0.2);
    EXPECT_TRUE(h.active("/Canvas/StoryPanel"));
    EXPECT_EQ(h.component<BookReadingScript>("/Canvas/StoryPanel/TaskText")->story, "Come home.");
    // taskCount is the index of the current task from 0, so 1 means the second.
    EXPECT_EQ(Level::instance->taskCount, 1);
    EXPECT_FALSE(h.active("/Levels/Level1/Task1"));
    EXPECT_FALSE(Timer::hasLimit());  // the story is read without a clock

    h.component<GamePlayBtns>("/Manager")->DestOk();
    Level::instance->taskComplete();
    h.seconds(6.1);
    EXPECT_TRUE(h.active("/Canvas/LevelComplete"));
    EXPECT_FALSE(h.active("/Wolves/Wolf0"));
    Level::instance->taskComplete();  // after the last task: nothing
    Level::instance->activePlayer();
    // Longer than the 6 s pause, so a completion wrongly set off by the late calls would have
    // arrived by now.
    h.seconds(7);
    EXPECT_EQ(h.trace.named("level_complete").size(), 1u);
    EXPECT_EQ(h.trace.named("task_completed").size(), 2u);
    EXPECT_NEAR(h.times("task_completed")[0], done, 1e-6);
    auto ids = h.designIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "GamePlay:LevelComplete:1"), 1);
}

// Level 2 has one task and a cut scene, which stretches the pause from 6 s to about 8: still going
// at 3.1 + 4.8 = 7.9 s, over at 8.1. The cut scene is put away as the completion panel opens.
TEST(LevelFlow, CutSceneLengthsThePauseAfterATask) {
    GameplayHarness h(2);
    h.seconds(0.1);
    h.component<GamePlayBtns>("/Manager")->DestOk();
    Level::instance->taskComplete();
    h.seconds(3.1);
    EXPECT_TRUE(h.active("/Levels/Level2/Cut"));
    h.seconds(4.8);
    EXPECT_FALSE(h.active("/Canvas/LevelComplete"));
    h.seconds(0.2);
    EXPECT_FALSE(h.active("/Levels/Level2/Cut"));
    EXPECT_TRUE(h.active("/Canvas/LevelComplete"));
}

TEST(LevelFlow, LevelOutsideTheListPlaysLevelOneWithALogLine) {
    // Declared before the harness, so that the capture is in place when the scene loads and
    // starts.
    test::LogCapture log(LogLevel::Debug);
    GameplayHarness h(11);
    h.seconds(0.1);
    // The bad choice is overwritten, not just passed over, so later readers of SelectedLevel see 1
    // as well.
    EXPECT_EQ(LevelSelection::SelectedLevel, 1);
    EXPECT_TRUE(h.active("/Levels/Level1"));
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         std::string("Selected level 11 is outside 1 to 3; playing level 1")),
              1);
}

TEST(LevelFlow, StoredWolfOutsideTheListPlaysTheFirstWolf) {
    GameplayHarness h(1);
    // The scene has to be loaded again for the stored wolf to count. The pref survives load()
    // because the store belongs to the harness.
    GamePrefs::setPlayer(7);
    h.load();
    h.seconds(0.1);
    EXPECT_TRUE(h.active("/Wolves/Wolf0"));
    // Stored wolves count from 0, so 1 is the second wolf.
    GamePrefs::setPlayer(1);
    h.load();
    h.seconds(0.1);
    EXPECT_TRUE(h.active("/Wolves/Wolf1"));
    EXPECT_FALSE(h.active("/Wolves/Wolf0"));
}

// Takes a new harness for each level, since the constructor is what sets SelectedLevel before the
// scene loads.
TEST(LevelFlow, CompanionOnlyOnItsLevels) {
    for (int level : {1, 2, 3}) {
        GameplayHarness h(level);
        h.seconds(0.1);
        EXPECT_EQ(h.active("/Companion"), level == 3) << level;
    }
}

// The first end wins: a repeated failure and a completion after it leave neither a trace event nor
// an analytics entry.
TEST(LevelFlow, AnAttemptEndsOnce) {
    GameplayHarness h(1);
    h.seconds(0.1);
    GamePlayManager::instance->LevelFailed();
    GamePlayManager::instance->LevelFailed();
    GamePlayManager::instance->LevelComplete();
    h.seconds(4);
    EXPECT_EQ(h.trace.named("level_failed").size(), 1u);
    EXPECT_TRUE(h.trace.named("level_complete").empty());
    EXPECT_TRUE(h.active("/Canvas/LevelFailed"));
    auto ids = h.designIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "GamePlay:LevelFailed:1"), 1);
    // A revive resumes the attempt; the next end counts again.
    GamePlayManager::instance->resumeAttempt();
    GamePlayManager::instance->LevelComplete();
    EXPECT_EQ(h.trace.named("level_complete").size(), 1u);
}

TEST(LevelFlow, FailedPanelExactlyThreeScaledSecondsLaterAndNotWhileFrozen) {
    GameplayHarness h(1);
    h.seconds(0.1);
    GamePlayManager::instance->LevelFailed();
    h.world->setTimeScale(0);
    // The 10 s at time scale 0 must add nothing to the panel's 3 s wait.
    h.seconds(10);
    EXPECT_FALSE(h.active("/Canvas/LevelFailed"));
    h.world->setTimeScale(1);
    // 2.98 s steps 179 frames and the 0.02 s below one more, 180 in all, which is exactly 3 s at
    // 60 frames a second.
    h.seconds(2.98);
    EXPECT_FALSE(h.active("/Canvas/LevelFailed"));
    h.seconds(0.02);
    EXPECT_TRUE(h.active("/Canvas/LevelFailed"));
}

TEST(LevelFlow, RatePromptOnEveryThirdCompletionWhileNotRated) {
    GameplayHarness h(1);
    // The count is static and lives on through load(), which is what lets it reach three. It is
    // set to 0 because other tests complete levels too.
    GamePlayManager::levelCompCount = 0;
    std::vector<int> prompted;
    for (int completion = 1; completion <= 9; ++completion) {
        h.load();
        h.seconds(0.05);
        GamePlayManager::instance->LevelComplete();
        // Read without a step in between, as the prompt opens within the LevelComplete() call.
        if (h.active("/Canvas/RateUs")) prompted.push_back(completion);
    }
    EXPECT_EQ(prompted, (std::vector<int>{3, 6, 9}));
    GamePrefs::SetRateUs(1);
    // Six more completions take in two further turns of three, so a prompt that ignored the rating
    // would show.
    for (int completion = 1; completion <= 6; ++completion) {
        h.load();
        h.seconds(0.05);
        GamePlayManager::instance->LevelComplete();
        EXPECT_FALSE(h.active("/Canvas/RateUs"));
    }
}

TEST(LevelFlow, SoundAndVibrationSwitchesOnCompletionAndFailure) {
    struct Case {
        int sound, vibration;
        bool completionVibrates, completionSound, failureVibrates, failureSound;
    };
    // Sound 1 with vibration 2 is the row to watch: completion still vibrates, but failure does
    // not. Vibration on completion follows its own switch alone, while on failure it needs the
    // sound switch on as well.
    const Case cases[] = {
        {2, 2, true, true, true, true},
        {2, 1, false, true, false, true},
        {1, 2, true, false, false, false},
        {1, 1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("sound " + std::to_string(c.sound) + " vibration " +
                     std::to_string(c.vibration));
        GameplayHarness h(1, c.sound, 2, c.vibration);
        h.seconds(0.1);
        GamePlayManager::instance->LevelComplete();
        EXPECT_EQ(!h.trace.named("vibration").empty(), c.completionVibrates);
        EXPECT_EQ(h.component<AudioSource>("/Sounds/Complete")->isHeard(), c.completionSound);
        // The listener is paused on completion whatever the sound switch says, and the completion
        // sound still counts as heard when sound is on.
        EXPECT_TRUE(AudioListener::paused());

        h.load();
        // The trace outlives the world, so the completion's vibration would otherwise be counted
        // for the failure.
        h.trace.clear();
        h.seconds(0.1);
        GamePlayManager::instance->LevelFailed();
        // Goes past the 3 s wait, so the sound and vibration are judged with the failed panel
        // already open.
        h.seconds(3.1);
        EXPECT_EQ(!h.trace.named("vibration").empty(), c.failureVibrates);
        EXPECT_EQ(h.component<AudioSource>("/Sounds/Failed")->isHeard(), c.failureSound);
    }
}

}  // namespace
}  // namespace tp
