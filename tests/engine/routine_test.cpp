/*
 * Checks on which frame a routine resumes and what stops it, by stepping a World on a fixed clock
 * and reading what the routines recorded. Calling a routine method runs none of its body;
 * startRoutine runs it to its first wait, and later world steps resume it. Waiter logs the frame
 * number after its waits, and Fixture steps the world and filters that log. Counter writes to
 * Tally objects outside the world instead, so its results can be read after the component is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

// At this step one unscaled second is 60 frames, which is where the frame numbers below come from.
constexpr double kStep = 1.0 / 60.0;

class Waiter : public Component {
  public:
    std::vector<std::string> log;
    static void describe(TypeBuilder<Waiter>&) {}

    Routine scaled(double s) {
        log.push_back("begin");
        co_await waitScaled(s);
        log.push_back("scaled@" + std::to_string(world().time().frameCount));
    }
    Routine real(double s) {
        co_await waitReal(s);
        log.push_back("real@" + std::to_string(world().time().frameCount));
    }
    // Both waits finish within one frame: nextFrame resumes before lateUpdate, and endOfFrame,
    // awaited from there, resumes after it.
    Routine frames() {
        co_await nextFrame();
        log.push_back("next@" + std::to_string(world().time().frameCount));
        co_await endOfFrame();
        log.push_back("eof@" + std::to_string(world().time().frameCount));
    }
    Routine selfDeactivate() {
        co_await nextFrame();
        // This stops the object's routines while one of them is executing, so the running frame
        // has to stay alive until it next suspends.
        object().setActive(false);
        log.push_back("after deactivate");  // still runs up to the next wait
        co_await nextFrame();
        log.push_back("never");
    }

  protected:
    // Adds a line every frame the object is active, so tests either filter the log by prefix or
    // clear it first.
    void lateUpdate() override {
        log.push_back("late@" + std::to_string(world().time().frameCount));
    }
};

struct Fixture {
    World world;
    Waiter* waiter;
    Fixture() {
        // Runs for every Fixture, so the tests count on types().add accepting a type that is
        // already registered.
        types().add<Waiter>("Waiter");
        waiter = world.createObject("W")->addComponent<Waiter>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
    // rfind with position 0 can match only at the start, which makes it a starts-with test; the
    // matching lines keep their order.
    std::vector<std::string> logOf(std::string_view prefix) const {
        std::vector<std::string> out;
        for (const auto& l : waiter->log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

TEST(Routine, ScaledWaitFollowsTimeScaleRealWaitDoesNot) {
    struct Case {
        float scale;
        bool scaledDone, realDone;
    };
    // 180 frames are 3 real seconds in each case, but 3, 0 and 1.5 scaled ones, so only full speed
    // completes the scaled wait.
    for (Case c : {Case{1, true, true}, Case{0, false, true}, Case{0.5f, false, true}}) {
        Fixture f;
        f.world.setTimeScale(c.scale);
        f.waiter->startRoutine(f.waiter->scaled(3.0));
        f.waiter->startRoutine(f.waiter->real(3.0));
        f.frames(180);
        EXPECT_EQ(!f.logOf("scaled@").empty(), c.scaledDone) << "scale " << c.scale;
        EXPECT_EQ(!f.logOf("real@").empty(), c.realDone) << "scale " << c.scale;
    }
}

TEST(Routine, ThreeScaledSecondsAtSixtyHertzIsFrame180) {
    Fixture f;
    f.waiter->startRoutine(f.waiter->scaled(3.0));
    EXPECT_EQ(f.waiter->log.front(), "begin");  // runs synchronously to its first wait
    f.frames(200);
    // The first step is frame 1, so 3 s end on frame 180. Since 1/60 is not exact in binary, a
    // wait upset by rounding would show 181; stepping to 200 leaves room to see it.
    EXPECT_EQ(f.logOf("scaled@"), std::vector<std::string>{"scaled@180"});
}

TEST(Routine, FrozenThenResumedTimeContinuesTheWait) {
    Fixture f;
    f.waiter->startRoutine(f.waiter->scaled(1.0));
    f.frames(30);
    f.world.setTimeScale(0);
    f.frames(600);
    EXPECT_TRUE(f.logOf("scaled@").empty());
    f.world.setTimeScale(1);
    f.frames(30);
    // 30 frames before the freeze and 30 after make up the second; the 600 frozen ones still count
    // as frames, hence 660.
    EXPECT_EQ(f.logOf("scaled@"), std::vector<std::string>{"scaled@660"});
}

TEST(Routine, NextFrameAndEndOfFrameOrderAgainstLateUpdate) {
    Fixture f;
    f.frames(1);
    // Drops the first frame's late line, so the log holds frame 2 alone and can be compared whole.
    f.waiter->log.clear();
    f.waiter->startRoutine(f.waiter->frames());
    f.frames(1);
    EXPECT_EQ(f.waiter->log, (std::vector<std::string>{"next@2", "late@2", "eof@2"}));
}

TEST(Routine, DeactivationStopsRoutinesEvenFromInsideOne) {
    Fixture f;
    // Due at frame 30, but the other routine deactivates the object on frame 1, so this one is
    // stopped while waiting.
    f.waiter->startRoutine(f.waiter->scaled(0.5));
    f.waiter->startRoutine(f.waiter->selfDeactivate());
    f.frames(120);
    EXPECT_EQ(f.logOf("after"), std::vector<std::string>{"after deactivate"});
    EXPECT_TRUE(f.logOf("never").empty());
    EXPECT_TRUE(f.logOf("scaled@").empty());
    EXPECT_EQ(f.world.routineCount(), 0u);
    // Reactivating does not revive stopped routines.
    f.waiter->object().setActive(true);
    f.frames(60);
    EXPECT_TRUE(f.logOf("scaled@").empty());
}

TEST(Routine, DestroyStopsRoutinesAndStopByHandle) {
    Fixture f;
    RoutineHandle h = f.waiter->startRoutine(f.waiter->scaled(0.5));
    f.waiter->startRoutine(f.waiter->real(0.5));
    // Stopping by handle ends that routine alone; the real wait on the same component must still
    // finish.
    f.waiter->stopRoutine(h);
    f.frames(60);
    EXPECT_TRUE(f.logOf("scaled@").empty());
    EXPECT_EQ(f.logOf("real@").size(), 1u);

    Fixture g;
    g.waiter->startRoutine(g.waiter->scaled(0.5));
    g.world.destroy(&g.waiter->object());
    g.frames(60);  // the component is gone; its routine must never resume
    // The waiter pointer no longer leads to a live component, so the world's count is asked
    // instead of the log.
    EXPECT_EQ(g.world.routineCount(), 0u);
}

// What a counting routine did, kept outside its component (which may be gone).
struct Tally {
    int resumes = 0;
    bool ended = false;  // the routine's frame was destroyed
};

class Counter : public Component {
  public:
    static void describe(TypeBuilder<Counter>&) {}
    // The coroutine keeps the reference, not a copy, so the Tally must outlive the routine's
    // frame.
    Routine tick(Tally& tally) {
        // The loop has no exit, so this local's destructor runs only when the suspended frame is
        // destroyed, which is what ended reports.
        struct Ends {
            Tally* tally;
            ~Ends() { tally->ended = true; }
        } ends{&tally};
        while (true) {
            co_await nextFrame();
            ++tally.resumes;
        }
    }
};

TEST(Routine, EachDestructionStopsItsOwnRoutinesAndNoOthers) {
    // Many objects run routines, on themselves and on a child; between frames some trees go at
    // once, one object loses one of its two components, and one object is destroyed in a
    // frame. Exactly their routines stop, their frames destroyed by the end of the destruction,
    // and every other keeps running.
    types().add<Counter>("Counter");
    constexpr std::size_t kAnimals = 40;
    // Before the world: its end destroys the frames still running, which write here.
    std::vector<Tally> own(kAnimals), part(kAnimals);
    Tally second;
    World world;
    std::vector<SceneObject*> animals;
    Counter* ownOfFive = nullptr;
    for (std::size_t i = 0; i < kAnimals; ++i) {
        SceneObject* o = world.createObject("Animal" + std::to_string(i));
        auto* c = o->addComponent<Counter>();
        auto* p = world.createObject("Part", o)->addComponent<Counter>();
        c->startRoutine(c->tick(own[i]));
        p->startRoutine(p->tick(part[i]));
        animals.push_back(o);
        if (i == 5) ownOfFive = c;
    }
    auto* extra = animals[5]->addComponent<Counter>();
    extra->startRoutine(extra->tick(second));
    world.step(kStep);
    // 40 animals and 40 parts with one routine each, plus the second one on animal 5.
    ASSERT_EQ(world.routineCount(), 81u);

    std::vector<SceneObject*> doomed;
    for (std::size_t i = 0; i < kAnimals; i += 4)
        doomed.push_back(animals[i]);
    world.destroyImmediate(doomed);
    // Ten trees go (0, 4, up to 36) with two routines each: 81 - 20 = 61. No step comes between,
    // so the frames must be gone when destroyImmediate returns.
    EXPECT_EQ(world.routineCount(), 61u);
    for (std::size_t i = 0; i < kAnimals; i += 4) {
        EXPECT_TRUE(own[i].ended) << i;
        EXPECT_TRUE(part[i].ended) << i;
    }
    world.destroyComponent(ownOfFive);
    world.destroy(animals[7]);
    world.step(kStep);
    // One routine went with animal 5's first component and two with animal 7 and its part: 61 - 3
    // = 58.
    EXPECT_EQ(world.routineCount(), 58u);
    EXPECT_TRUE(own[5].ended);
    EXPECT_TRUE(own[7].ended && part[7].ended);
    for (int i = 0; i < 3; ++i)
        world.step(kStep);
    // Five steps in all: one before the destructions, one with them, three after. Losing its
    // sibling component must not cost this routine a single resume.
    EXPECT_EQ(second.resumes, 5);
    EXPECT_FALSE(second.ended);
    EXPECT_EQ(part[5].resumes, 5);
    for (std::size_t i = 1; i < kAnimals; ++i) {
        if (i % 4 == 0 || i == 5 || i == 7) continue;
        EXPECT_EQ(own[i].resumes, 5) << i;
        EXPECT_EQ(part[i].resumes, 5) << i;
        EXPECT_FALSE(own[i].ended || part[i].ended) << i;
    }
}

TEST(Routine, StartingOnInactiveObjectDoesNothing) {
    Fixture f;
    f.waiter->object().setActive(false);
    // The handle tests false, and the log lacks even "begin", so the body was never entered.
    EXPECT_FALSE(f.waiter->startRoutine(f.waiter->scaled(0.1)));
    EXPECT_TRUE(f.waiter->log.empty());
}

}  // namespace
}  // namespace tp
