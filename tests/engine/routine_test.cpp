#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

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
    Routine frames() {
        co_await nextFrame();
        log.push_back("next@" + std::to_string(world().time().frameCount));
        co_await endOfFrame();
        log.push_back("eof@" + std::to_string(world().time().frameCount));
    }
    Routine selfDeactivate() {
        co_await nextFrame();
        object().setActive(false);
        log.push_back("after deactivate");  // still runs up to the next wait
        co_await nextFrame();
        log.push_back("never");
    }

  protected:
    void lateUpdate() override {
        log.push_back("late@" + std::to_string(world().time().frameCount));
    }
};

struct Fixture {
    World world;
    Waiter* waiter;
    Fixture() {
        types().add<Waiter>("Waiter");
        waiter = world.createObject("W")->addComponent<Waiter>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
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
    EXPECT_EQ(f.logOf("scaled@"), std::vector<std::string>{"scaled@660"});
}

TEST(Routine, NextFrameAndEndOfFrameOrderAgainstLateUpdate) {
    Fixture f;
    f.frames(1);
    f.waiter->log.clear();
    f.waiter->startRoutine(f.waiter->frames());
    f.frames(1);
    EXPECT_EQ(f.waiter->log, (std::vector<std::string>{"next@2", "late@2", "eof@2"}));
}

TEST(Routine, DeactivationStopsRoutinesEvenFromInsideOne) {
    Fixture f;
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
    f.waiter->stopRoutine(h);
    f.frames(60);
    EXPECT_TRUE(f.logOf("scaled@").empty());
    EXPECT_EQ(f.logOf("real@").size(), 1u);

    Fixture g;
    g.waiter->startRoutine(g.waiter->scaled(0.5));
    g.world.destroy(&g.waiter->object());
    g.frames(60);  // the component is gone; its routine must never resume
    EXPECT_EQ(g.world.routineCount(), 0u);
}

TEST(Routine, StartingOnInactiveObjectDoesNothing) {
    Fixture f;
    f.waiter->object().setActive(false);
    EXPECT_FALSE(f.waiter->startRoutine(f.waiter->scaled(0.1)));
    EXPECT_TRUE(f.waiter->log.empty());
}

}  // namespace
}  // namespace tp
