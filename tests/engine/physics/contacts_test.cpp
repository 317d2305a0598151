// Contacts from the physics world reach the components of both objects, through a real Bullet
// world: a wolf walking through a trigger, other bodies entering it, triggers switched off and
// objects destroyed in the middle of a contact.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain.h"
#include "tests/engine/physics/case_name.h"
#include "tests/engine/physics/physics_scene.h"

namespace tp {
namespace {

using physics_test::ContactProbe;
using physics_test::enter;
using physics_test::exit;
using physics_test::Heard;
using Heards = std::vector<Heard>;

// The trigger_walk scene: flat ground, the wolf at x = 5 tagged "Player", the "Finish" gate
// (a 2 m trigger box) at x = 10 and a boar tagged "Enemy" far away.
class TriggerWalkTest : public physics_test::PhysicsSceneTest {
  protected:
    // Runs before each test. The closing step gives the scene one frame, so tests start with the
    // objects already taking part in physics.
    void SetUp() override {
        ASSERT_EQ(physics_test::loadFixture(world, "trigger_walk.json"), "");
        wolf = find("/Wolf");
        gate = find("/Gate");
        boar = find("/Boar");
        ASSERT_TRUE(wolf && gate && boar);
        step();
    }

    // Walks the wolf along x by dx a frame, the way its controller would.
    void walk(float dx, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The small downward part keeps the mover pressed to the ground. The move is made
            // before the step, so that frame's contacts are found at the new place.
            wolf->getComponent<CharacterMover>()->move(Vec3(dx, -0.01f, 0));
            step();
        }
    }

    // Returns the probe's own list, not a copy, so it may be used only while the object and its
    // probe exist.
    static const Heards& heard(SceneObject* object) {
        return object->getComponent<ContactProbe>()->heard;
    }

    SceneObject* wolf = nullptr;
    SceneObject* gate = nullptr;
    SceneObject* boar = nullptr;
};

TEST_F(TriggerWalkTest, WalkingThroughATriggerEntersAndLeavesOnceOnBothSides) {
    // 200 frames of 0.05 m make 10 m. The gate is overlapped for dozens of frames on the way, but
    // each side hears one enter and one exit.
    walk(0.05f, 200);  // x 5 to 15, through the gate's x 9..11
    EXPECT_EQ(heard(gate), (Heards{enter("Player", "Wolf"), exit("Player", "Wolf")}));
    EXPECT_EQ(heard(wolf), (Heards{enter("Finish", "Gate"), exit("Finish", "Gate")}));
    // 5 + 10 = 15: the trigger did not hold the wolf back.
    EXPECT_NEAR(wolf->position().x, 15.0f, 1e-3f);
    EXPECT_NEAR(wolf->position().y, 0.0f, 1e-3f);
    EXPECT_TRUE(wolf->getComponent<CharacterMover>()->isGrounded());
    // The wolf's solid capsule collider is its mover's capsule, not a second body.
    EXPECT_TRUE(wolf->getComponent<CapsuleCollider>()->colliderId().isNull());
    EXPECT_FALSE(wolf->getComponent<CharacterMover>()->colliderId().isNull());
}

// A body to put into the gate, an optional change made to it first, and the tag that the gate
// should hear.
struct EnterCase {
    const char* what;
    const char* body;
    std::function<void(SceneObject& body)> prepare;
    const char* tag;
};

class BodyEntersTriggerTest : public TriggerWalkTest,
                              public ::testing::WithParamInterface<EnterCase> {};

TEST_P(BodyEntersTriggerTest, TheTriggerHearsTheBodysTag) {
    const EnterCase& c = GetParam();
    SceneObject* body = find(c.body);
    ASSERT_NE(body, nullptr);
    // The cases without a change hold an empty std::function, and calling an empty one throws.
    if (c.prepare) c.prepare(*body);
    // One frame passes after the change, so it is in force before the body is moved.
    step();
    // Read after that frame, so the body goes back to where it really stood.
    const Vec3 away = body->position();
    // Game code puts the body into the gate and takes it out again.
    body->setPosition(Vec3(10, 0.5f, 10));
    step(3);
    body->setPosition(away);
    step(3);
    // The name and tag are those of the body as it is now, and both the enter and the exit carry
    // them.
    EXPECT_EQ(heard(gate), (Heards{enter(c.tag, body->name()), exit(c.tag, body->name())}))
        << c.what;
    EXPECT_EQ(heard(body), (Heards{enter("Finish", "Gate"), exit("Finish", "Gate")})) << c.what;
}

// The retagged boar already had its body when its tag changed, so hearing "Water" shows that the
// tag is not fixed when the body is made. The trigger sphere case shows that two triggers notice
// each other.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyEntersTriggerTest,
    ::testing::Values(EnterCase{"the wolf warped in", "/Wolf", nullptr, "Player"},
                      EnterCase{"an enemy's solid sphere", "/Boar", nullptr, "Enemy"},
                      EnterCase{"an enemy's trigger sphere", "/Boar",
                                [](SceneObject& b) {
                                    b.getComponent<SphereCollider>()->setTrigger(true);
                                },
                                "Enemy"},
                      EnterCase{"a body retagged after it was made", "/Boar",
                                [](SceneObject& b) { b.setTag("Water"); }, "Water"}),
    physics_test::CaseName());

// A way of switching the gate's trigger off and on again. The same function does both, chosen by
// its second argument.
struct SwitchOffCase {
    const char* what;
    std::function<void(SceneObject& gate, bool on)> set;
    // A gate whose probe still listens hears the wolf leave when only its collider goes off.
    bool gateHearsTheEnd;
};

class TriggerSwitchedOffTest : public TriggerWalkTest,
                               public ::testing::WithParamInterface<SwitchOffCase> {};

TEST_P(TriggerSwitchedOffTest, ItHearsNothingUntilSwitchedOnAgain) {
    const SwitchOffCase& c = GetParam();
    // The wolf stands inside the gate before it is switched off, so there is an open contact to be
    // ended.
    wolf->setPosition(Vec3(10, 0, 10));
    step(2);
    ASSERT_EQ(heard(gate), (Heards{enter("Player", "Wolf")})) << c.what;

    c.set(*gate, false);
    step(3);
    // 30 frames of 0.1 m take the wolf from x = 10 to 13, beyond the gate's edge at 11, and the
    // next walk brings it back to 10. It is therefore inside again when the gate comes back on.
    walk(0.1f, 30);  // out of the gate and back in while it is off
    walk(-0.1f, 30);
    Heards gateHeard{enter("Player", "Wolf")};
    // Deactivating the whole object silences its probe too, so the gate misses the exit. Disabling
    // the collider alone leaves the probe listening.
    if (c.gateHearsTheEnd) gateHeard.push_back(exit("Player", "Wolf"));
    EXPECT_EQ(heard(gate), gateHeard) << c.what;
    // The wolf, still listening, hears the gate go.
    EXPECT_EQ(heard(wolf), (Heards{enter("Finish", "Gate"), exit("Finish", "Gate")})) << c.what;

    c.set(*gate, true);
    step(2);
    // Switching on starts a new contact with a wolf that is already inside, without its having to
    // enter again.
    gateHeard.push_back(enter("Player", "Wolf"));
    EXPECT_EQ(heard(gate), gateHeard) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Gate, TriggerSwitchedOffTest,
    ::testing::Values(SwitchOffCase{"object deactivated",
                                    [](SceneObject& g, bool on) { g.setActive(on); }, false},
                      SwitchOffCase{"collider disabled",
                                    [](SceneObject& g, bool on) {
                                        g.getComponent<BoxCollider>()->setEnabled(on);
                                    },
                                    true}),
    physics_test::CaseName());

// What to destroy during a contact, and what should be left. A gate can survive as an object and
// yet stop triggering, when only its collider was destroyed.
struct DestroyCase {
    const char* what;
    std::function<void(World&, SceneObject& wolf, SceneObject& gate)> destroy;
    bool gateSurvives;
    bool wolfSurvives;
    bool gateStillTriggers;
};

class DestroyMidContactTest : public TriggerWalkTest,
                              public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyMidContactTest, IsSafeAndTheSurvivorHearsNoMore) {
    const DestroyCase& c = GetParam();
    wolf->setPosition(Vec3(10, 0, 10));
    step(2);
    ASSERT_EQ(heard(gate), (Heards{enter("Player", "Wolf")}));
    // These references turn false once their object is destroyed. The plain pointers do not, so
    // they must not be used again until the references have been checked.
    const ObjectRef wolfRef(wolf);
    const ObjectRef gateRef(gate);
    c.destroy(world, *wolf, *gate);
    step(5);
    EXPECT_EQ(static_cast<bool>(gateRef), c.gateSurvives) << c.what;
    EXPECT_EQ(static_cast<bool>(wolfRef), c.wolfSurvives) << c.what;
    if (c.gateSurvives) {
        // Destroying one side ends the contact without an exit, unlike switching it off, where a
        // listener still hears one.
        EXPECT_EQ(heard(gate), (Heards{enter("Player", "Wolf")})) << c.what;
    }
    if (c.wolfSurvives) {
        EXPECT_EQ(heard(wolf), (Heards{enter("Finish", "Gate")})) << c.what;
    }

    // The rest of the world goes on as before.
    if (c.gateStillTriggers) {
        // A fresh body enters the gate, to show that losing the wolf in the middle of a contact
        // did not stop the trigger from working.
        boar->setPosition(Vec3(10, 0.5f, 10));
        step();
        EXPECT_EQ(heard(gate).back(), enter("Enemy", "Boar")) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Objects, DestroyMidContactTest,
    ::testing::Values(
        DestroyCase{"the wolf destroyed",
                    [](World& w, SceneObject& wolf, SceneObject&) { w.destroy(&wolf); }, true,
                    false, true},
        DestroyCase{"the gate destroyed",
                    [](World& w, SceneObject&, SceneObject& gate) { w.destroy(&gate); }, false,
                    true, false},
        DestroyCase{"the gate destroyed at once between frames",
                    [](World& w, SceneObject&, SceneObject& gate) { w.destroyImmediate(&gate); },
                    false, true, false},
        DestroyCase{"the gate's collider component destroyed",
                    [](World& w, SceneObject&, SceneObject& gate) {
                        // Both objects live on here, but the contact still ends in silence on both
                        // sides.
                        w.destroyComponent(gate.getComponent<BoxCollider>());
                    },
                    true, true, false}),
    physics_test::CaseName());

TEST_F(TriggerWalkTest, AHandlerDestroyingTheOtherObjectAtOnceStopsItsDelivery) {
    // The gate's probe destroys the wolf from inside its own enter handler, while that contact is
    // still being delivered.
    gate->getComponent<ContactProbe>()->destroyOnEnter = true;
    const ObjectRef wolfRef(wolf);
    // The wolf vanishes in the middle of some step, so the loop goes through the reference and
    // stops when it turns false. 200 frames would carry the wolf right through the gate.
    for (int i = 0; i < 200 && wolfRef; ++i) {
        wolfRef->getComponent<CharacterMover>()->move(Vec3(0.05f, -0.01f, 0));
        step();
    }
    EXPECT_FALSE(wolfRef);
    step(5);
    // The enter that caused the destruction is kept, and no exit follows it.
    EXPECT_EQ(heard(gate), (Heards{enter("Player", "Wolf")}));
}

TEST_F(TriggerWalkTest, AnObjectsOwnTriggersNeverTouchIt) {
    // A paw under the wolf overlapping the wolf's own capsule, and the gate far off.
    SceneObject* paw = world.createObject("Paw", wolf);
    // Relative to the wolf, half a metre up and 0.3 m forward, which is inside the wolf's capsule.
    paw->setLocalPosition(Vec3(0, 0.5f, 0.3f));
    paw->addComponent<SphereCollider>()->setTrigger(true);
    paw->addComponent<ContactProbe>();
    step(3);
    EXPECT_TRUE(heard(paw).empty());
    EXPECT_TRUE(heard(wolf).empty());
    // It still meets others: the boar walks into it.
    boar->setPosition(paw->position() + Vec3(0, 0, 0.5f));
    step();
    EXPECT_EQ(heard(paw), (Heards{enter("Enemy", "Boar")}));
}

TEST_F(TriggerWalkTest, AWarpedWolfMovesOnFromWhereItWasPut) {
    walk(0.05f, 10);
    // Warped in the middle of a walk. The mover must take up the new place instead of carrying on
    // from the old one or sweeping across the space between.
    wolf->setPosition(Vec3(25, 3, 25));  // a level start; no gate on the way
    walk(0.05f, 60);
    // 25 + 60 * 0.05 = 28.
    EXPECT_NEAR(wolf->position().x, 28.0f, 1e-3f);
    EXPECT_NEAR(wolf->position().z, 25.0f, 1e-3f);
    EXPECT_TRUE(heard(gate).empty());
    const ColliderId capsule = wolf->getComponent<CharacterMover>()->colliderId();
    // The physics body is at exactly the object's position, so the two have not drifted apart
    // after the warp.
    EXPECT_EQ(physics.pose(capsule)->position, wolf->position());
}

TEST_F(TriggerWalkTest, QueriesSeeTheSceneObjects) {
    // The ray starts above the gate and points straight down. Triggers are left out by default, so
    // it goes through the gate to the ground.
    const auto solid = raycast(Vec3(10, 5, 10), Vec3(0, -1, 0), 10);
    ASSERT_TRUE(solid.has_value());
    EXPECT_EQ(hitObject(*solid), find("/Ground"));
    // The last argument lets triggers count, and the same ray now stops at the gate's top, at a
    // height of 2.2.
    const auto trigger = raycast(Vec3(10, 5, 10), Vec3(0, -1, 0), 10, kAllLayers, true);
    ASSERT_TRUE(trigger.has_value());
    EXPECT_EQ(hitObject(*trigger), gate);
    EXPECT_NEAR(trigger->point.y, 2.2f, 1e-3f);
    EXPECT_EQ(terrainHeightAt(3, 4), 0.0f);
}

TEST(PhysicsWorldSwitch, CollidersFollowTheCurrentWorldAndNoWorldIsHarmless) {
    // Both physics worlds are declared before the scene's world and so are destroyed after it,
    // which keeps them there for as long as its colliders exist.
    BulletPhysics first;
    BulletPhysics second;
    World world;
    attachPhysics(world);
    ASSERT_EQ(physics_test::loadFixture(world, "trigger_walk.json"), "");
    SceneObject* wolf = world.findByPath("/Wolf");
    SceneObject* gate = world.findByPath("/Gate");
    auto* mover = wolf->getComponent<CharacterMover>();
    auto* box = gate->getComponent<BoxCollider>();

    // No world: nothing physical, and the mover keeps to the terrain by itself.
    EXPECT_TRUE(box->colliderId().isNull());
    // Without a physics world the terrain alone stops the fall: from x = 5 and y = 0 the wolf gets
    // to x = 6, and the 0.5 m downward leaves y at 0.
    EXPECT_TRUE(mover->move(Vec3(1, -0.5f, 0)));
    world.step(1.0 / 60);
    EXPECT_EQ(wolf->position(), Vec3(6, 0, 10));
    EXPECT_FALSE(raycast(Vec3(10, 5, 10), Vec3(0, -1, 0), 10).has_value());

    {
        PhysicsWorldScope scope(first);
        // The collider has its body as soon as the scope sets the world, without a frame in
        // between.
        const ColliderId inFirst = box->colliderId();
        EXPECT_TRUE(first.isValid(inFirst));
        EXPECT_TRUE(first.terrainHeight(5, 5).has_value());
        // Changing the current world takes the colliders and the terrain out of the first and
        // makes them anew in the second, so ids from before the change must not be kept.
        setPhysicsWorld(&second);
        EXPECT_FALSE(first.isValid(inFirst));
        EXPECT_FALSE(first.terrainHeight(5, 5).has_value());
        EXPECT_TRUE(second.isValid(box->colliderId()));
        // 150 frames of 0.05 m make 7.5 m, from x = 6 to 13.5, past the gate's far edge at 11. The
        // contacts therefore work in the second world too.
        for (int i = 0; i < 150; ++i) {
            mover->move(Vec3(0.05f, -0.01f, 0));
            world.step(1.0 / 60);
        }
        EXPECT_EQ(gate->getComponent<ContactProbe>()->heard,
                  (Heards{enter("Player", "Wolf"), exit("Player", "Wolf")}));
    }
    // Leaving the scope ends the second world's turn as well, although it was set inside the
    // scope, and the colliders have no bodies again.
    EXPECT_TRUE(box->colliderId().isNull());
    EXPECT_FALSE(second.isValid(mover->colliderId()));
}

}  // namespace
}  // namespace tp
