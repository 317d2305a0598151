/*
 * Drives the scene manager through direct, in-frame and background loads, using fixture scenes
 * whose components record what happens to them. Each test builds a Game, which registers the
 * component types, reads the build list and clears the static records that components share. A
 * load called between frames takes effect at once, one called from an update waits for the end of
 * that frame, and a background load completes as frames are stepped. A failed load must leave the
 * active scene and its objects as they were.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene_manager.h"
#include "engine/trace.h"
#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

constexpr double kStep = 1.0 / 60.0;

// The usual singleton that survives loads: the first copy keeps itself, every later copy
// (brought in again by the next scene) destroys its own object in awake.
class Keeper : public Component {
  public:
    static inline Keeper* instance = nullptr;
    static void describe(TypeBuilder<Keeper>&) {}

  protected:
    void awake() override {
        // Say scene 1 is loaded while the keeper of scene 0 survives: the new copy finds instance
        // set to the other one, asks for its own object to be destroyed and returns, so instance
        // still points at the first.
        if (instance != nullptr && instance != this) {
            world().destroy(&object());
            return;
        }
        instance = this;
    }
    void onDestroy() override {
        // The check matters because a duplicate is destroyed too; without it, its end would clear
        // the pointer to the keeper that stays.
        if (instance == this) instance = nullptr;
    }
};

// Logs its awake and onDestroy as "<label>.<hook>".
class Tracker : public Component {
  public:
    // Static, so entries from any tracker land in one list in the order they happen. Tests clear
    // it just before the load they want to watch.
    static inline std::vector<std::string> log;
    std::string label;
    ObjectRef watch;
    static void describe(TypeBuilder<Tracker>& t) {
        t.field("label", &Tracker::label).field("watch", &Tracker::watch);
    }

  protected:
    void awake() override { log.push_back(label + ".awake"); }
    void onDestroy() override { log.push_back(label + ".onDestroy"); }
};

// Loads a scene from its update once armed, and notes what it sees for the rest of the frame.
class Loader : public Component {
  public:
    static inline bool armed = false;
    static inline std::vector<std::string> seen;
    int loadIndex = -1;
    static void describe(TypeBuilder<Loader>& t) { t.field("loadIndex", &Loader::loadIndex); }

  protected:
    void update() override {
        if (!armed) return;
        // Disarmed before the load, so one arming gives one load even if this update runs again.
        armed = false;
        // Lets lateUpdate take notes only in the loader that asked for the load, so ordinary
        // frames leave no entries.
        loading_ = true;
        if (auto r = SceneManager::current()->loadScene(loadIndex); !r)
            seen.push_back("error " + r.error().message);
        note("update");
    }
    void lateUpdate() override {
        if (loading_) note("lateUpdate");
    }
    void onDestroy() override { note("onDestroy"); }

  private:
    void note(const std::string& when) {
        // The world's own end destroys this too, after the manager may be gone.
        SceneManager* scenes = SceneManager::current();
        if (scenes == nullptr) return;
        // The active index and the presence of /Cave are read together, so a note would reveal a
        // swap that was only half done.
        seen.push_back(when + ": active " + std::to_string(scenes->activeSceneIndex()) +
                       (world().findByPath("/Cave") ? ", den built" : ", den not yet"));
    }
    bool loading_ = false;
};

const std::string kBroken = TP_TEST_FIXTURES "/scenes/broken.json";
const std::string kBrokenError =
    kBroken +
    ": /objects/0/components/0/fields/watch: expected the path of an object in this scene, but "
    "nothing is at \"/Nowhere\"";

// The fixture build list (meadow, den) plus the broken scene at index 2.
struct Game {
    // Declared before the manager, which is constructed with it. Members are destroyed in reverse
    // order, so the world outlives the manager and its components may get onDestroy with no
    // current manager.
    World world;
    SceneManager manager;
    TraceRecorder trace;

    // The list is made first, in the initialiser, and the statics are reset afterwards so that
    // nothing recorded by an earlier test is left over.
    Game() : manager(world, buildList()) {
        SceneManager::setCurrent(&manager);
        Keeper::instance = nullptr;
        Tracker::log.clear();
        Loader::armed = false;
        Loader::seen.clear();
    }
    // Static because it runs before the manager member exists. It also registers the component
    // types, which must be known before a scene using them is loaded.
    static std::vector<std::filesystem::path> buildList() {
        types().add<Keeper>("TestKeeper");
        types().add<Tracker>("TestTracker");
        types().add<Loader>("TestLoader");
        auto list = SceneManager::readBuildList(TP_TEST_FIXTURES "/build_list.json");
        EXPECT_TRUE(list) << list.error().message;
        // If the list cannot be read, the failure is recorded above and the setup goes on with
        // only the broken scene.
        std::vector<std::filesystem::path> scenes = list ? list.value() : decltype(scenes){};
        scenes.emplace_back(kBroken);
        return scenes;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            world.step(kStep);
    }
    std::vector<std::string> rootNames() const {
        std::vector<std::string> out;
        for (SceneObject* r : world.roots())
            out.push_back(r->name());
        return out;
    }
    // Steps frames, giving the loader thread time, until done() or a generous bound.
    template <class Done>
    void framesUntil(Done done) {
        // The condition is tested before each step, so no frame runs if it already holds. The
        // bound gives at least 5 seconds of sleep in all; reaching it is not reported, so callers
        // check the condition again.
        for (int i = 0; i < 5000 && !done(); ++i) {
            world.step(kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

using Names = std::vector<std::string>;

TEST(SceneManager, ReadsTheBuildListRelativeToItsFolder) {
    Game g;
    ASSERT_EQ(g.manager.sceneCount(), 3);
    EXPECT_EQ(g.manager.buildList()[1],
              std::filesystem::path(TP_TEST_FIXTURES) / "scenes" / "den.json");
    // No scene is active until the first load.
    EXPECT_EQ(g.manager.activeSceneIndex(), -1);
}

TEST(SceneManager, LoadSwapsScenesKeepsSurvivorsAndOneKeeper) {
    Game g;
    ASSERT_TRUE(g.manager.loadScene(0));
    EXPECT_EQ(g.manager.activeSceneIndex(), 0);
    SceneObject* keeper = g.world.findWithTag("Keeper");
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(Keeper::instance, keeper->getComponent<Keeper>());
    g.frames(2);

    // Starting from scene 0, this swaps there, back and there again, so a survivor lost or doubled
    // on a return visit would show.
    for (int index : {1, 0, 1}) {
        SCOPED_TRACE("load " + std::to_string(index));
        Tracker::log.clear();
        ASSERT_TRUE(g.manager.loadScene(index));
        EXPECT_EQ(g.manager.activeSceneIndex(), index);
        const bool den = index == 1;
        // The order counts: the old scene's tracker is destroyed before the new scene's awakes.
        const Names swapLog =
            den ? Names{"field.onDestroy", "cave.awake"} : Names{"cave.onDestroy", "field.awake"};
        const std::string newcomer = den ? "Cave" : "Field";
        // The old scene went away (onDestroy), the new one awoke; the survivor is the very
        // same object, and the newcomer's Keeper destroys itself by the end of the frame.
        EXPECT_EQ(Tracker::log, swapLog);
        // Two keepers are right at this point: the survivor, and the newcomer's copy that has
        // asked to be destroyed but goes only in the next frame.
        EXPECT_EQ(g.rootNames(), (Names{"Keeper", "Keeper", newcomer}));
        g.frames(1);
        EXPECT_EQ(g.world.findAllWithTag("Keeper", true), std::vector<SceneObject*>{keeper});
        EXPECT_EQ(Keeper::instance, keeper->getComponent<Keeper>());
        EXPECT_EQ(g.rootNames(), (Names{"Keeper", newcomer}));
    }

    auto loads = g.trace.named("scene_loaded");
    // Four events: the first load of scene 0 and then the loop's 1, 0, 1. So entry 1 is the first
    // visit to the den and entry 2 the return to the meadow.
    ASSERT_EQ(loads.size(), 4u);
    EXPECT_EQ(loads[1].integer("index"), 1);
    EXPECT_EQ(loads[1].text("file"), "den.json");
    EXPECT_EQ(loads[1].integer("objects"), 3);
    EXPECT_EQ(loads[2].integer("index"), 0);
    EXPECT_EQ(loads[2].text("file"), "meadow.json");
}

TEST(SceneManager, LoadFromAnUpdateSwapsAtTheEndOfThatFrame) {
    Game g;
    ASSERT_TRUE(g.manager.loadScene(0));
    g.frames(1);
    // Armed only after a plain frame, so the load starts in the second frame, inside update.
    Loader::armed = true;
    g.frames(1);
    // The den was built at once but swapped in only after the frame's lateUpdate.
    EXPECT_EQ(Loader::seen,
              (Names{"update: active 0, den not yet", "lateUpdate: active 0, den not yet",
                     "onDestroy: active 0, den not yet"}));
    EXPECT_EQ(g.manager.activeSceneIndex(), 1);
    EXPECT_NE(g.world.findByPath("/Cave/Nook"), nullptr);
    EXPECT_EQ(g.world.findByPath("/Field"), nullptr);
}

TEST(SceneManager, BadLoadReturnsTheErrorAndKeepsTheScene) {
    struct Case {
        int index;
        std::string error;
    };
    // Three ways to fail: a scene that parses as a file but has an unresolved path, the first
    // index past the list of three, and a negative index. Each gets a fresh Game so one failure
    // cannot affect the next.
    for (const Case& c :
         {Case{2, kBrokenError}, Case{3, "no scene with build index 3 (the build list has 3)"},
          Case{-1, "no scene with build index -1 (the build list has 3)"}}) {
        SCOPED_TRACE(c.index);
        Game g;
        ASSERT_TRUE(g.manager.loadScene(0));
        Tracker::log.clear();
        auto r = g.manager.loadScene(c.index);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().message, c.error);
        g.frames(1);
        EXPECT_EQ(g.manager.activeSceneIndex(), 0);
        EXPECT_EQ(g.rootNames(), (Names{"Keeper", "Field"}));
        EXPECT_TRUE(Tracker::log.empty());  // nothing of the broken scene woke, nothing died
    }
}

// The background load is held at 0.9 by the activation flag, then released. The old scene must
// stay active and complete throughout the wait.
TEST(SceneManager, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Game g;
    ASSERT_TRUE(g.manager.loadScene(0));
    auto load = g.manager.loadSceneAsync(1);
    load->allowSceneActivation = false;
    g.framesUntil([&] { return load->progress() >= 0.9f; });
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    // Two seconds of game time at 60 steps a second, to show that the hold does not run out by
    // itself.
    g.frames(120);
    EXPECT_FLOAT_EQ(load->progress(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(g.manager.activeSceneIndex(), 0);
    EXPECT_EQ(g.rootNames(), (Names{"Keeper", "Field"}));

    load->allowSceneActivation = true;
    // Setting the flag does nothing until a frame runs; this single frame is enough for the swap.
    g.frames(1);
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->failed());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(g.manager.activeSceneIndex(), 1);
    // One more frame lets the duplicate keeper that came with the den go away before the roots are
    // compared.
    g.frames(1);
    EXPECT_EQ(g.rootNames(), (Names{"Keeper", "Cave"}));
    auto loads = g.trace.named("scene_loaded");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1].integer("index"), 1);
    EXPECT_EQ(loads[1].text("file"), "den.json");
}

// A bad file is reported through the load handle, which ends as done and failed at once. Waiting
// on progress instead of isDone could miss that.
TEST(SceneManager, AsyncLoadOfABadFileFailsAndKeepsTheScene) {
    Game g;
    ASSERT_TRUE(g.manager.loadScene(0));
    Tracker::log.clear();
    auto load = g.manager.loadSceneAsync(2);
    g.framesUntil([&] { return load->isDone(); });
    ASSERT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(load->error(), kBrokenError);
    EXPECT_EQ(g.manager.activeSceneIndex(), 0);
    EXPECT_EQ(g.rootNames(), (Names{"Keeper", "Field"}));
    EXPECT_TRUE(Tracker::log.empty());
    // Only the first, successful load is traced.
    EXPECT_EQ(g.trace.named("scene_loaded").size(), 1u);
}

}  // namespace
}  // namespace tp
