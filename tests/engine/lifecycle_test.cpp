/*
 * Checks the order in which components receive their hooks, and how a world finds, copies, moves
 * and destroys its objects. For the hooks, Probe components append to one global list; each table
 * case drives a fresh world with a small function, and the list is compared with the expected
 * calls. The remaining tests build their own worlds and cover teardown of several trees, tags,
 * delayed destruction, copied references and paths. World poses are compared with a plain
 * recursive walk up the parents, which serves as the reference for the cached values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/type_builder.h"
#include "engine/world.h"

namespace tp {
namespace {

// Shared by the tests of this file, so a test that uses it must clear it first. Entries that start
// with "--" are markers pushed by the cases themselves, to show which hooks ran before and after a
// given call.
std::vector<std::string> gCalls;

// Records every hook it receives as "<name>.<hook>".
class Probe : public Component {
  public:
    std::string label = "probe";
    static void describe(TypeBuilder<Probe>& t) { t.field("label", &Probe::label); }

  protected:
    void awake() override { gCalls.push_back(label + ".awake"); }
    void onEnable() override { gCalls.push_back(label + ".onEnable"); }
    void start() override { gCalls.push_back(label + ".start"); }
    void update() override {
        if (logUpdates) gCalls.push_back(label + ".update");
    }
    void lateUpdate() override {
        if (logUpdates) gCalls.push_back(label + ".lateUpdate");
    }
    void onDisable() override { gCalls.push_back(label + ".onDisable"); }
    void onDestroy() override { gCalls.push_back(label + ".onDestroy"); }

  public:
    // Cases that step more than one frame or use several probes switch this off, so that the
    // expected lists hold only the hooks they are about.
    bool logUpdates = true;
};

// Registers the type on each call, so callers need no setup and repeated registration has to be
// harmless. The returned pointer does not own the probe; use it only while the object lives.
Probe* addProbe(SceneObject* o, std::string label) {
    types().add<Probe>("Probe");
    // Label first: on an active object awake runs inside addComponent.
    auto p = std::make_shared<Probe>();
    p->label = std::move(label);
    return static_cast<Probe*>(o->addComponent(p));
}

using Calls = std::vector<std::string>;

struct LifecycleCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They can
    // reach only the world they are given and the global list.
    void (*act)(World&);
    Calls expected;
};

class LifecycleTest : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTest, HooksRunInTheDocumentedOrder) {
    World world;
    gCalls.clear();
    GetParam().act(world);
    // Compared while the world is still alive, so the hooks run by its own teardown are not in the
    // list. That is why the first case ends at a.lateUpdate, without onDisable or onDestroy.
    EXPECT_EQ(gCalls, GetParam().expected) << GetParam().what;
}

// Each case builds a small tree and drives it; gCalls is cleared by the fixture only.
INSTANTIATE_TEST_SUITE_P(
    Table, LifecycleTest,
    ::testing::Values(
        LifecycleCase{"active object: awake+enable now, start before the first update",
                      [](World& w) {
                          SceneObject* o = w.createObject("A");
                          addProbe(o, "a");
                          // The marker separates the two phases: awake and onEnable are logged
                          // before it, inside addComponent, while start waits for the frame.
                          gCalls.push_back("--frame");
                          w.step(0.1);
                      },
                      {"a.awake", "a.onEnable", "--frame", "a.start", "a.update", "a.lateUpdate"}},
        LifecycleCase{
            "inactive object: nothing until activated",
            [](World& w) {
                SceneObject* o = w.createObject("A");
                o->setActive(false);
                addProbe(o, "a");
                // A whole frame passes with the object inactive and must log nothing, which the
                // expected list shows by beginning with the marker.
                w.step(0.1);
                gCalls.push_back("--activate");
                o->setActive(true);
                w.step(0.1);
            },
            {"--activate", "a.awake", "a.onEnable", "a.start", "a.update", "a.lateUpdate"}},
        LifecycleCase{"deactivate and reactivate: disable/enable, no second awake or start",
                      [](World& w) {
                          SceneObject* o = w.createObject("A");
                          Probe* p = addProbe(o, "a");
                          p->logUpdates = false;
                          w.step(0.1);
                          // Switched off and on with no frame between. Both hooks are still
                          // expected, so the two changes must not cancel out. The following step
                          // adds nothing, because start has already run.
                          o->setActive(false);
                          o->setActive(true);
                          w.step(0.1);
                      },
                      {"a.awake", "a.onEnable", "a.start", "a.onDisable", "a.onEnable"}},
        LifecycleCase{"parent before child; a child under an inactive parent waits",
                      [](World& w) {
                          SceneObject* parent = w.createObject("P");
                          parent->setActive(false);
                          // The child is active itself, but its parent is not, so its probe must
                          // not wake when it is added.
                          SceneObject* child = w.createObject("C", parent);
                          addProbe(parent, "p")->logUpdates = false;
                          addProbe(child, "c")->logUpdates = false;
                          // One call wakes both levels. The parent finishes awake and onEnable
                          // before the child begins, and both starts come later, in the step.
                          parent->setActive(true);
                          w.step(0.1);
                      },
                      {"p.awake", "p.onEnable", "c.awake", "c.onEnable", "p.start", "c.start"}},
        LifecycleCase{"destroy is deferred to the end of the frame; children go too",
                      [](World& w) {
                          SceneObject* parent = w.createObject("P");
                          SceneObject* child = w.createObject("C", parent);
                          addProbe(parent, "p")->logUpdates = false;
                          addProbe(child, "c")->logUpdates = false;
                          w.step(0.1);
                          // Only requests the destruction: no hook is logged before the marker. In
                          // the step, onDisable runs from parent to child and onDestroy from child
                          // to parent, so a parent's onDestroy comes after its children's.
                          w.destroy(parent);
                          gCalls.push_back("--requested");
                          w.step(0.1);
                      },
                      {"p.awake", "p.onEnable", "c.awake", "c.onEnable", "p.start", "c.start",
                       "--requested", "p.onDisable", "c.onDisable", "c.onDestroy", "p.onDestroy"}},
        LifecycleCase{"disabled component: awake only; enabling later runs enable and start",
                      [](World& w) {
                          SceneObject* o = w.createObject("A");
                          o->setActive(false);
                          Probe* p = addProbe(o, "a");
                          p->logUpdates = false;
                          // Disabled before the object is first activated, so activation brings
                          // awake alone. Had the object been active when the probe was added,
                          // onEnable would already have run.
                          p->setEnabled(false);
                          o->setActive(true);
                          w.step(0.1);
                          gCalls.push_back("--enable");
                          p->setEnabled(true);
                          w.step(0.1);
                      },
                      {"a.awake", "--enable", "a.onEnable", "a.start"}},
        LifecycleCase{"never-activated object destroyed: no onDestroy (awake never ran)",
                      [](World& w) {
                          SceneObject* o = w.createObject("A");
                          o->setActive(false);
                          addProbe(o, "a");
                          // The probe never woke, so the expected list is empty: onDestroy is
                          // paired with awake, not with being added.
                          w.destroy(o);
                          w.step(0.1);
                      },
                      {}}));

TEST(World, EndingTheWorldDestroysEveryAwokenComponent) {
    gCalls.clear();
    {
        World w;
        SceneObject* a = w.createObject("A");
        addProbe(a, "a")->logUpdates = false;
        SceneObject* sleeping = w.createObject("B");
        sleeping->setActive(false);
        addProbe(sleeping, "b");
        // Drops the awake and onEnable of "a", so that the list holds only what the end of this
        // scope logs. The probe "b" never woke and must add nothing.
        gCalls.clear();
    }
    EXPECT_EQ(gCalls, (Calls{"a.onDisable", "a.onDestroy"}));
}

// While many trees go at once (a scene swap, the world's end), a tree already gone is gone for
// every query, and one tree's onDestroy may destroy another that is still waiting its turn.
TEST(World, DestroyingManyTreesAtOnce) {
    struct Chain : Component {
        // A tree to destroy from inside this component's onDestroy, or null for none. It may also
        // be waiting in the list that is being destroyed.
        SceneObject* next = nullptr;
        std::vector<std::string>* seen = nullptr;
        static void describe(TypeBuilder<Chain>&) {}

      protected:
        void onDestroy() override {
            // Records what queries return in the middle of the teardown. In first's turn all four
            // Kin objects still count, pup included, yet the path /first/pup must already fail, or
            // ", pup found" would appear in the text.
            seen->push_back(object().name() + ": roots " + std::to_string(world().roots().size()) +
                            ", tagged " +
                            std::to_string(world().findAllWithTag("Kin", true).size()) +
                            (world().findByPath("/first/pup") ? ", pup found" : ""));
            // Reenters the world while it is still working through its list. The third tree goes
            // here, within the first one's turn, and must then be skipped when its own turn comes.
            if (next != nullptr) world().destroyImmediate(next);
        }
    };
    types().add<Chain>("TestChain");
    // Declared before the world, so it outlives the components that write to it.
    std::vector<std::string> seen;
    World w;
    SceneObject* first = w.createObject("first");
    SceneObject* pup = w.createObject("pup");
    pup->setParent(first);
    SceneObject* second = w.createObject("second");
    SceneObject* third = w.createObject("third");
    SceneObject* stays = w.createObject("stays");
    for (SceneObject* o : {pup, second, third, stays})
        o->setTag("Kin");
    // Fills in the component before adding it, so it is complete from the moment the object holds
    // it.
    auto chain = [&](SceneObject* o, SceneObject* next) {
        auto c = std::make_shared<Chain>();
        c->seen = &seen;
        c->next = next;
        o->addComponent(c);
    };
    chain(first, third);  // the first tree takes the third with it
    chain(second, nullptr);
    chain(third, nullptr);
    // After the first and third trees are gone, two roots remain in second's turn, second and
    // stays. The tag count is then 1, because second no longer counts itself.
    w.destroyImmediate(std::vector<SceneObject*>{first, second, third});
    // The first tree is still going while the third goes from inside it; the second comes
    // after both are gone. An object being destroyed is no longer found by its tag.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"first: roots 4, tagged 4", "third: roots 4, tagged 3",
                                        "second: roots 2, tagged 1"}));
    EXPECT_EQ(w.roots(), (std::vector<SceneObject*>{stays}));
}

TEST(World, FindByTagKeepsCreationOrderAndSkipsInactive) {
    World w;
    SceneObject* a = w.createObject("a");
    SceneObject* b = w.createObject("b");
    SceneObject* c = w.createObject("c");
    // Tagged in a different order from their creation, so a result in tagging order would fail
    // below.
    for (SceneObject* o : {c, a, b})
        o->setTag("Enemy");
    b->setActive(false);
    EXPECT_EQ(w.findAllWithTag("Enemy"), (std::vector<SceneObject*>{a, c}));
    // The second argument includes inactive objects, and b then takes its place between a and c by
    // creation order.
    EXPECT_EQ(w.findAllWithTag("Enemy", true), (std::vector<SceneObject*>{a, b, c}));
    EXPECT_EQ(w.findWithTag("enemy"), nullptr);  // tags are case-sensitive
}

TEST(World, DelayedDestroyCountsScaledSeconds) {
    World w;
    SceneObject* o = w.createObject("bullet");
    // Used instead of the raw pointer because it tests false once the object is gone, when the
    // pointer could no longer be used.
    ObjectRef ref(o);
    w.destroy(o, 1.0);
    w.setTimeScale(0);
    // Two seconds of steps at time scale 0 must not use up any of the one-second delay.
    for (int i = 0; i < 120; ++i)
        w.step(1.0 / 60);
    EXPECT_TRUE(ref);
    w.setTimeScale(1);
    // 59 steps of 1/60 make about 0.983 seconds, just short of the delay. The 60th step completes
    // it, and the object is gone when that step returns.
    for (int i = 0; i < 59; ++i)
        w.step(1.0 / 60);
    EXPECT_TRUE(ref);
    w.step(1.0 / 60);
    EXPECT_FALSE(ref);
}

TEST(World, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    struct Holder : Component {
        ObjectRef target;
        int hp = 0;
        static void describe(TypeBuilder<Holder>& t) {
            t.field("target", &Holder::target).field("hp", &Holder::hp);
        }
    };
    types().add<Holder>("TestHolder");
    World w;
    SceneObject* outside = w.createObject("Outside");
    SceneObject* tmpl = w.createObject("Deer");
    SceneObject* head = w.createObject("Head", tmpl);
    auto* h = tmpl->addComponent<Holder>();
    h->hp = 7;
    // A reference inside the copied tree: the copy must point to its own Head, not to the
    // template's.
    h->target = head;
    auto* h2 = head->addComponent<Holder>();
    // A reference that leaves the copied tree has no counterpart in the copy, so it must keep
    // pointing to the same outside object.
    h2->target = outside;
    tmpl->setLocalPosition({1, 2, 3});

    SceneObject* copy = w.instantiate(*tmpl);
    ASSERT_NE(copy, tmpl);
    auto* ch = copy->getComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(ch->hp, 7);
    EXPECT_EQ(ch->target.get(), copy->findChild("Head"));
    EXPECT_EQ(copy->findChild("Head")->getComponent<Holder>()->target.get(), outside);
    EXPECT_EQ(copy->position(), (Vec3{1, 2, 3}));
}

TEST(World, TransformComposesParentAndChild) {
    World w;
    SceneObject* p = w.createObject("P");
    p->setPosition({10, 0, 0});
    p->setEulerAngles({0, 90, 0});
    SceneObject* c = w.createObject("C", p);
    // The parent's quarter turn about y carries the child's local +z to world +x, so one unit
    // ahead of a parent at x = 10 lands at x = 11.
    c->setLocalPosition({0, 0, 1});
    Vec3 world = c->position();
    EXPECT_NEAR(world.x, 11, 1e-5);
    EXPECT_NEAR(world.z, 0, 1e-5);
    // Sets a world position five units above the parent. A turn about y leaves height alone, so
    // the local y is 5 as well.
    c->setPosition({10, 5, 0});
    EXPECT_NEAR(c->localPosition().y, 5, 1e-5);
    // The 200 degrees must come back as 200, not as the equivalent -160.
    Vec3 e = eulerFromQuat(quatFromEuler({30, 200, 10}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 200, 1e-3);
    EXPECT_NEAR(e.z, 10, 1e-3);
}

// The world pose walked up the parent chain, with nothing cached: what a cached read must equal
// bit for bit.
struct WalkedPose {
    Vec3 position;
    Quat rotation;
};
// Each level scales the local position by its direct parent's scale, turns it by the parent's
// world rotation and adds the parent's world position. A grandparent's scale does not reach down:
// only the parent's own local scale is used. With a middle scale of (2, 1, 0.5), the leaf's (1, 0,
// 3) becomes (2, 0, 1.5) before turning.
WalkedPose walkUp(const SceneObject& o) {
    if (o.parent() == nullptr) return {o.localPosition(), o.localRotation()};
    const WalkedPose p = walkUp(*o.parent());
    return {p.position + p.rotation * (o.parent()->localScale() * o.localPosition()),
            p.rotation * o.localRotation()};
}

TEST(World, CachedWorldPosesFollowEveryChangeUpTheChain) {
    // A chain of three under a root, read after each kind of change at each level: the cached
    // values equal a fresh walk exactly, and an object's pose stamp moves whenever its world
    // pose may have changed (an ancestor's move included) and not when nothing moved.
    World w;
    SceneObject* root = w.createObject("Root");
    SceneObject* mid = w.createObject("Mid", root);
    SceneObject* leaf = w.createObject("Leaf", mid);
    SceneObject* other = w.createObject("Other");
    root->setPosition({3, 1, -2});
    root->setEulerAngles({0, 40, 0});
    mid->setLocalPosition({0, 2, 1});
    mid->setLocalScale({2, 1, 0.5f});
    leaf->setLocalPosition({1, 0, 3});
    leaf->setLocalRotation(quatFromEuler({10, 0, 20}));
    other->setPosition({-5, 0, 4});

    struct Change {
        const char* what;
        // These lambdas capture the objects by reference, so a plain function pointer would not do
        // here.
        std::function<void()> apply;
    };
    // The changes build on one another in this order. The middle can return to the first root, for
    // example, only because the step before put it under the other one. The flag passed to
    // setParent says whether the world pose is kept.
    const std::vector<Change> changes{
        {"the root moves",
         [&] {
             root->setPosition({7, 0, 1});
         }},
        {"the root turns",
         [&] {
             root->setEulerAngles({0, 130, 5});
         }},
        {"the middle's scale",
         [&] {
             mid->setLocalScale({1, 3, 1});
         }},
        {"the middle set in world space",
         [&] {
             mid->setPosition({0, 4, 0});
         }},
        {"the leaf turned in world space",
         [&] {
             leaf->setRotation(quatFromEuler({0, 0, 90}));
         }},
        {"the middle under another root, pose kept", [&] { mid->setParent(other, true); }},
        {"the middle under the first root, pose not kept", [&] { mid->setParent(root, false); }},
        {"the middle made a root", [&] { mid->setParent(nullptr, true); }},
        {"the middle back under the root", [&] { mid->setParent(root, true); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        for (SceneObject* o : {root, mid, leaf, other})
            (void)o->position();  // every cache fresh before the change
        const std::uint32_t leafStamp = leaf->poseStamp();
        const std::uint32_t otherStamp = other->poseStamp();
        change.apply();
        // The leaf is read first, so its value cannot be right merely because reading an ancestor
        // had already refreshed the chain.
        for (SceneObject* o : {leaf, mid, root}) {
            const WalkedPose walked = walkUp(*o);
            EXPECT_EQ(o->position(), walked.position) << o->name();
            EXPECT_EQ(o->rotation(), walked.rotation) << o->name();
        }
        // Holds for the reparenting steps that keep the pose too: the stamp must move even if the
        // position ends up the same.
        EXPECT_NE(leaf->poseStamp(), leafStamp) << "the leaf sits under whatever changed";
        EXPECT_EQ(other->poseStamp(), otherStamp) << "nothing moved the other root";
    }
    const std::uint32_t still = leaf->poseStamp();
    (void)leaf->position();
    EXPECT_EQ(leaf->poseStamp(), still) << "reading is not moving";
}

TEST(World, PathLookupsFollowTheTreeAsItChanges) {
    // Lookups by path walk a cached list of the roots: every change of the tree shows in the
    // next lookup and in roots(), in creation order.
    World w;
    SceneObject* a = w.createObject("A");
    SceneObject* b = w.createObject("B", a);
    EXPECT_EQ(w.findByPath("/A/B"), b);
    EXPECT_EQ(w.findByPath("/B"), nullptr);
    b->setParent(nullptr);
    EXPECT_EQ(w.findByPath("/B"), b);
    EXPECT_EQ(w.roots(), (std::vector<SceneObject*>{a, b}));
    b->setParent(a);
    EXPECT_EQ(w.findByPath("/B"), nullptr);
    // The copy keeps the name A, so two roots now share a path. Once the original is destroyed, /A
    // must lead to the copy, and /A/B to the copy's own child.
    SceneObject* copy = w.instantiate(*a);
    EXPECT_EQ(w.roots(), (std::vector<SceneObject*>{a, copy}));
    w.destroyImmediate(a);
    EXPECT_EQ(w.findByPath("/A"), copy);
    EXPECT_EQ(w.findByPath("/A/B"), copy->children().front());
    EXPECT_EQ(w.roots(), std::vector<SceneObject*>{copy});
}

}  // namespace
}  // namespace tp
