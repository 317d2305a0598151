/*
 * Tests the level clock and the countdown before a race. The clock tests confirm the story with
 * DestOk(), which starts the task and its limit, then step the world and read the static Timer
 * fields, the clock label and the trace. Timer belongs to no world, so a test with two worlds must
 * step only the newer one. The countdown test builds its own small scene and reads the text at
 * chosen scaled times.
 */
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "game/level_play/counter.h"
#include "game/level_play/game_play_btns.h"
#include "tests/game/level_play/gameplay_harness.h"

namespace tp {
namespace {

// Part seconds are cut off, not rounded: 83.7 gives 01:23 and 59.99 stays at 00:59. Minutes do not
// roll over into hours, so 6000 s is 100:00, and a negative time shows as zero.
TEST(LevelClock, FormatsMinutesAndSeconds) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (Case c : {Case{83.7f, "01:23"}, Case{5, "00:05"}, Case{6000, "100:00"}, Case{0, "00:00"},
                   Case{59.99f, "00:59"}, Case{60, "01:00"}, Case{-3, "00:00"}})
        EXPECT_EQ(Timer::format(c.seconds), c.text) << c.seconds;
}

TEST(LevelClock, CountsDownTheTaskLimitAndTimesOutThroughTheFailurePath) {
    GameplayHarness h(2);  // level 2's task has a 2 s limit
    h.seconds(0.1);
    h.component<GamePlayBtns>("/Manager")->DestOk();
    h.seconds(1);
    EXPECT_EQ(h.component<Label>("/Canvas/Clock")->text(), "00:01");
    // 1 + 1.1 s passes the 2 s limit. The failure is reported and the controls go off at once,
    // while the panel still waits out its 3 s.
    h.seconds(1.1);
    EXPECT_FALSE(Timer::timerIsRunning);
    ASSERT_EQ(h.trace.named("level_failed").size(), 1u);
    EXPECT_FALSE(h.component<Canvas>("/Canvas/Controls")->enabled());
    EXPECT_FALSE(h.active("/Canvas/LevelFailed"));
    h.seconds(3.0);
    EXPECT_TRUE(h.active("/Canvas/LevelFailed"));
    auto ids = h.designIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "GamePlay:LevelFailed:2"), 1);
    // The clock text went 00:02, 00:01, 00:00 in the trace, each once.
    std::vector<std::string> texts;
    // Label events come from the whole scene, so the path picks out the clock's own.
    for (const auto& e : h.trace.named("label_text"))
        if (e.text("path") == "/Canvas/Clock") texts.push_back(e.text("text"));
    EXPECT_EQ(texts, (std::vector<std::string>{"00:02", "00:01", "00:00"}));
}

TEST(LevelClock, NoLimitNeverTimesOutAndAFrozenClockStandsStill) {
    GameplayHarness h(3);  // level 3's task has no limit
    h.seconds(0.1);
    h.component<GamePlayBtns>("/Manager")->DestOk();
    h.seconds(120);
    EXPECT_TRUE(h.trace.named("level_failed").empty());

    // The new harness resets the shared Timer fields, so h must not be stepped from here on.
    GameplayHarness g(2);
    g.seconds(0.1);
    g.component<GamePlayBtns>("/Manager")->DestOk();
    g.seconds(0.5);
    g.world->setTimeScale(0);  // the flag stays set, the time stands
    const float left = Timer::timeRemaining;
    // Ten seconds of frames is five times the limit, so a clock counting real time would have
    // failed the level.
    g.seconds(10);
    EXPECT_FLOAT_EQ(Timer::timeRemaining, left);
    EXPECT_TRUE(g.trace.named("level_failed").empty());
}

TEST(LevelClock, TheStoryReadAgainMidTaskLeavesTheLimitAsItStood) {
    GameplayHarness h(2);  // a 2 s limit
    auto* btns = h.component<GamePlayBtns>("/Manager");
    h.seconds(0.1);
    btns->DestOk();
    // 2 - 1.5 leaves 0.5 s, and the second spent reading must not lower it.
    h.seconds(1.5);
    btns->showStory();
    h.seconds(1);  // frozen while the story is read
    btns->DestOk();
    EXPECT_TRUE(Timer::timerIsRunning);
    EXPECT_NEAR(Timer::timeRemaining, 0.5f, 0.02f);
    // 0.6 s is enough to use up the 0.5 s left. A limit filled up again would still have about 1.4
    // s and no failure would come.
    h.seconds(0.6);
    EXPECT_EQ(h.trace.named("level_failed").size(), 1u) << "the limit was filled up again";
    // Confirming the story a second time resumes the task and does not start it anew.
    EXPECT_EQ(h.trace.named("task_started").size(), 1u);
}

TEST(LevelClock, ARestartStartsTheClockStoppedWithoutALimit) {
    GameplayHarness h(2);
    h.seconds(0.1);
    h.component<GamePlayBtns>("/Manager")->DestOk();
    h.seconds(1);  // running, a second left
    ASSERT_TRUE(Timer::timerIsRunning);
    h.load();  // the restart button reloads the scene
    // load() does not touch Timer, so it is the new scene that stops the clock and clears the
    // limit.
    EXPECT_FALSE(Timer::timerIsRunning);
    EXPECT_FALSE(Timer::hasLimit());
    // Far longer than the second that was left, so a leftover limit would show up as a failure.
    h.seconds(10);  // the new attempt's story is read at leisure
    EXPECT_TRUE(h.trace.named("level_failed").empty());
    EXPECT_TRUE(h.active("/Canvas/StoryPanel"));
    h.component<GamePlayBtns>("/Manager")->DestOk();
    EXPECT_FLOAT_EQ(Timer::timeRemaining, 2.0f);  // its own whole limit
}

// Each number stands for about a second after a first empty one, and Go for about half a second.
// The scene has the Counter and the objects it switches, with no level or manager, so the types
// are registered here by hand.
TEST(LevelClock, CountdownShowsThreeTwoOneGoThenHandsOverTheControls) {
    World w;
    registerUiTypes();
    registerGameTypes();
    ASSERT_EQ(test::loadSceneText(w, R"({"objects": [
        {"name": "Text", "active": false, "components": [{"type": "Label"}]},
        {"name": "Controls"}, {"name": "Map"}, {"name": "Rival", "active": false},
        {"name": "C0", "active": false}, {"name": "C1", "active": false},
        {"name": "C2", "active": false}, {"name": "C3", "active": false},
        {"name": "Countdown", "components": [{"type": "Counter", "fields": {
            "CounterText": "/Text", "Counting": ["/C0", "/C1", "/C2", "/C3"],
            "Controlls": "/Controls", "MiniMap": "/Map", "HorseAI": ["/Rival"]}}]}]})",
                                  "countdown.json"),
              "");
    // Steps up to a point in scaled time, not by a length. The 1e-9 keeps a rounding error in the
    // summed steps from costing one frame more.
    auto textAt = [&](double seconds) {
        while (w.time().scaledTime + 1e-9 < seconds)
            w.step(1.0 / 60);
        return w.findByPath("/Text")->getComponent<Label>()->text();
    };
    w.step(1.0 / 60);
    EXPECT_TRUE(w.findByPath("/Text")->activeSelf());
    EXPECT_FALSE(w.findByPath("/Controls")->activeSelf());
    EXPECT_EQ(textAt(0.9), "");
    EXPECT_EQ(textAt(1.5), "3");
    EXPECT_EQ(textAt(2.5), "2");
    EXPECT_EQ(textAt(3.5), "1");
    EXPECT_EQ(textAt(4.2), "Go");
    w.setTimeScale(0);
    // Stepped by hand because textAt() would never return at time scale 0, where scaledTime stands
    // still. Two seconds of frames would otherwise have taken the countdown past its end.
    for (int i = 0; i < 120; ++i)
        w.step(1.0 / 60);
    EXPECT_EQ(w.findByPath("/Text")->getComponent<Label>()->text(), "Go");
    w.setTimeScale(1);
    // Called for its stepping alone; the text is of no interest once the label is hidden.
    textAt(4.6);
    EXPECT_FALSE(w.findByPath("/Text")->activeSelf());
    EXPECT_TRUE(w.findByPath("/Controls")->activeSelf());
    EXPECT_TRUE(w.findByPath("/Rival")->activeSelf());
    EXPECT_FALSE(w.findByPath("/C3")->activeSelf());
    EXPECT_FALSE(w.findByPath("/Countdown")->activeSelf());
}

}  // namespace
}  // namespace tp
