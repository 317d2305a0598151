// Contact events from step(): one Begin per entry and one End per exit, for triggers (also two
// triggers meeting) and for solid contacts of characters; Ends on disabling and destroying.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/bullet_physics/bullet_physics.h"
#include "tests/backends/bullet_physics/test_terrains.h"

namespace tp {
namespace {

// A readable record of one event as seen from one collider.
struct Seen {
    ContactKind kind;
    std::string otherTag;
    std::uint64_t otherUserData;
    // Lets whole vectors be compared, so a test checks the number and order of events together
    // with their values.
    bool operator==(const Seen&) const = default;
};

// Found by the test framework when a comparison fails, so the message shows readable events. The
// kind prints as its number.
std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << static_cast<int>(seen.kind) << " " << seen.otherTag << " " << seen.otherUserData;
}

// Gives each test a new world that already has flat ground at height 0. The ground takes part in
// contacts as well, so a step can report it next to the colliders a test is about.
class ContactEventsTest : public ::testing::Test {
  protected:
    ContactEventsTest() { physics.setTerrain(test::flatTerrain()); }

    // Takes half sizes, not full ones. A centre at y = 1.2 with half height 1 leaves the bottom at
    // 0.2, clear of the ground, so no terrain event mixes in.
    ColliderId triggerBox(const Vec3& centre, const Vec3& half, std::string tag,
                          std::uint64_t userData) {
        ColliderDesc desc;
        desc.shape = BoxShape{half};
        desc.position = centre;
        desc.info.isTrigger = true;
        desc.info.tag = std::move(tag);
        desc.info.userData = userData;
        return physics.createCollider(desc);
    }

    // The position is the foot, not the middle, so y = 0 stands the character on the flat ground.
    // Radius and height stay at their defaults.
    ColliderId character(const Vec3& foot, std::string tag, std::uint64_t userData) {
        CharacterDesc desc;
        desc.position = foot;
        desc.info.tag = std::move(tag);
        desc.info.userData = userData;
        return physics.createCharacter(desc);
    }

    // Steps once and keeps the events that concern `self`.
    std::vector<Seen> stepFor(ColliderId self) {
        std::vector<Seen> seen;
        for (const ContactEvent& event : physics.step()) {
            // Drops pairs without `self`, such as another character touching the ground. They are
            // gone after this, because the step has already been taken; a test that needs them
            // must read step() itself.
            if (event.first.collider != self && event.second.collider != self) continue;
            const ContactBody& other = event.other(self);
            seen.push_back({event.kind, other.tag, other.userData});
        }
        return seen;
    }

    BulletPhysics physics;
};

TEST_F(ContactEventsTest, ACharacterWalkedThroughATriggerBeginsAndEndsOncePerEntry) {
    const ColliderId goal = triggerBox(Vec3(10, 1.2f, 10), Vec3(1, 1, 1), "Finish", 7);
    const ColliderId wolf = character(Vec3(5, 0, 10), "Player", 1);
    physics.step();

    std::vector<Seen> seen;
    // Moves first and steps after, so each frame's events belong to the position just reached. The
    // slight downward motion keeps the character on the ground.
    auto walk = [&](float dx, int frames) {
        for (int i = 0; i < frames; ++i) {
            physics.moveCharacter(wolf, Vec3(dx, -0.01f, 0));
            for (const Seen& s : stepFor(goal))
                seen.push_back(s);
        }
    };
    walk(0.05f, 200);  // from x = 5 through the volume (x 9..11) to x = 15
    // Many frames are spent inside the volume, yet only the entry and the exit may appear.
    EXPECT_EQ(seen, (std::vector<Seen>{{ContactKind::TriggerBegin, "Player", 1},
                                       {ContactKind::TriggerEnd, "Player", 1}}));
    walk(-0.05f, 100);  // back into it, stopping at x = 10
    // Stops the test here if the third event is missing, since the next line indexes it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], (Seen{ContactKind::TriggerBegin, "Player", 1}));
}

TEST_F(ContactEventsTest, TriggerEventsNameTheTriggerFirst) {
    const ColliderId water = triggerBox(Vec3(5, 1.5f, 5), Vec3(2, 1, 2), "Water", 3);
    const ColliderId wolf = character(Vec3(5, 0, 5), "Player", 1);
    const auto events = physics.step();
    // The same step may also report the wolf touching the ground, so only pairs with the water are
    // kept.
    std::vector<ContactEvent> ours;
    for (const ContactEvent& e : events) {
        if (e.first.collider == water || e.second.collider == water) ours.push_back(e);
    }
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].kind, ContactKind::TriggerBegin);
    EXPECT_EQ(ours[0].first.collider, water);
    EXPECT_TRUE(ours[0].first.isTrigger);
    EXPECT_EQ(ours[0].second.collider, wolf);
    EXPECT_EQ(ours[0].other(water).tag, "Player");
    EXPECT_EQ(ours[0].other(wolf).tag, "Water");
}

TEST_F(ContactEventsTest, TwoTriggersMeetingReportOnce) {
    // The wolf's attack volume swung into an animal's health volume, frame by frame.
    triggerBox(Vec3(10, 1, 10), Vec3(0.5f, 0.5f, 0.5f), "Enemy", 20);
    const ColliderId hand = triggerBox(Vec3(8, 1, 10), Vec3(0.2f, 0.2f, 0.2f), "Untagged", 21);
    // Taken while the boxes are still apart, so the later Begin belongs to the swing.
    physics.step();
    std::vector<Seen> seen;
    for (int i = 0; i <= 40; ++i) {
        // The hand travels from x = 8 to 12. The other box covers 9.5 to 10.5 and the hand reaches
        // 0.2 to each side, so they overlap while its centre is between about 9.3 and 10.7.
        // Working from `i` keeps rounding errors from adding up.
        physics.setPose(hand, Vec3(8 + 0.1f * i, 1, 10), Quat(1, 0, 0, 0));
        for (const Seen& s : stepFor(hand))
            seen.push_back(s);
    }
    EXPECT_EQ(seen, (std::vector<Seen>{{ContactKind::TriggerBegin, "Enemy", 20},
                                       {ContactKind::TriggerEnd, "Enemy", 20}}));
}

TEST_F(ContactEventsTest, TagsArriveExactlyAsSet) {
    // Covers x from 0 to 6, so the five characters at x = 1 to 5 all begin inside it in a single
    // step.
    const ColliderId goal = triggerBox(Vec3(3, 1.2f, 3), Vec3(3, 1, 3), "Finish", 7);
    // Near misses of "Player" in case and trailing space, to show that tags are neither folded nor
    // trimmed.
    const std::vector<std::string> tags = {"Player", "player", "PLAYER", "Player ", "Untagged"};
    for (std::size_t i = 0; i < tags.size(); ++i) {
        character(Vec3(1.0f + i, 0, 3), tags[i], 100 + i);
    }
    std::vector<std::string> arrived;
    int players = 0;
    for (const Seen& s : stepFor(goal)) {
        arrived.push_back(s.otherTag);
        if (s.otherTag == "Player") ++players;
    }
    // Also holds the order: Begins from one step arrive in the order the characters were created.
    EXPECT_EQ(arrived, tags);
    EXPECT_EQ(players, 1);
}

TEST_F(ContactEventsTest, DisablingInsideATriggerEndsAndEnablingBeginsAgain) {
    const ColliderId zone = triggerBox(Vec3(5, 1.2f, 5), Vec3(2, 1, 2), "Water", 3);
    const ColliderId wolf = character(Vec3(5, 0, 5), "Player", 1);
    EXPECT_EQ(stepFor(zone), (std::vector<Seen>{{ContactKind::TriggerBegin, "Player", 1}}));
    EXPECT_TRUE(stepFor(zone).empty());

    physics.setEnabled(wolf, false);
    // Switching off reports nothing by itself; the End comes out of the next step, and only once.
    EXPECT_EQ(stepFor(zone), (std::vector<Seen>{{ContactKind::TriggerEnd, "Player", 1}}));
    EXPECT_TRUE(stepFor(zone).empty());
    physics.setEnabled(wolf, true);
    EXPECT_EQ(stepFor(zone), (std::vector<Seen>{{ContactKind::TriggerBegin, "Player", 1}}));

    // The trigger itself switched off: the same End from its side.
    physics.setEnabled(zone, false);
    EXPECT_EQ(stepFor(wolf), (std::vector<Seen>{{ContactKind::TriggerEnd, "Water", 3}}));
}

TEST_F(ContactEventsTest, DestroyingInsideATriggerEndsWithTheValuesItHad) {
    const ColliderId zone = triggerBox(Vec3(5, 1.2f, 5), Vec3(2, 1, 2), "Water", 3);
    const ColliderId wolf = character(Vec3(5, 0, 5), "Player", 1);
    physics.step();
    physics.destroyCollider(wolf);
    std::vector<ContactEvent> events;
    for (const ContactEvent& event : physics.step()) {
        // Leaves out the wolf's pair with the ground. Looking at `first` is enough because trigger
        // events put the trigger there.
        if (event.first.collider == zone) events.push_back(event);
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::TriggerEnd);
    // By now this handle names nothing, so it serves only for identity. Tag and user data must be
    // read from the event, as a lookup through the handle would find no collider.
    EXPECT_EQ(events[0].second.collider, wolf);
    EXPECT_EQ(events[0].second.tag, "Player");
    EXPECT_EQ(events[0].second.userData, 1u);
    EXPECT_FALSE(physics.isValid(wolf));
}

TEST_F(ContactEventsTest, ACharacterTouchingAWallCollidesOnceWhileItSlidesAlongIt) {
    ColliderDesc wall;
    // The near face is at x = 9.5 and the wall runs from z = 2 to 18. The wolf starts at z = 5 and
    // slides at most 6 m, to z = 11, so it cannot run off the end and cause an early End.
    wall.shape = BoxShape{Vec3(0.5f, 1.5f, 8.0f)};
    wall.position = Vec3(10, 1.5f, 10);
    wall.info.tag = "Wall";
    wall.info.userData = 50;
    const ColliderId box = physics.createCollider(wall);
    const ColliderId wolf = character(Vec3(8, 0, 5), "Player", 1);
    physics.moveCharacter(wolf, Vec3(0, -0.01f, 0));
    physics.step();

    std::vector<Seen> seen;
    for (int i = 0; i < 120; ++i) {
        physics.moveCharacter(wolf, Vec3(0.05f, -0.01f, 0.05f));  // into the wall and along it
        for (const Seen& s : stepFor(box))
            seen.push_back(s);
    }
    // Twenty frames of 0.05 take it 1 m back from the wall, enough to part them.
    for (int i = 0; i < 20; ++i) {
        physics.moveCharacter(wolf, Vec3(-0.05f, -0.01f, 0));  // away from it
        for (const Seen& s : stepFor(box))
            seen.push_back(s);
    }
    // A contact that flickered during the slide would add further Begin and End pairs and fail
    // here.
    EXPECT_EQ(seen, (std::vector<Seen>{{ContactKind::CollisionBegin, "Player", 1},
                                       {ContactKind::CollisionEnd, "Player", 1}}));
}

TEST_F(ContactEventsTest, ScenerySittingOnTheTerrainMakesNoEvents) {
    for (int i = 0; i < 5; ++i) {
        ColliderDesc rock;
        rock.shape = BoxShape{Vec3(0.5f)};
        // The bottom lies at y = -0.1, so the overlap with the ground is real, and boxes 3 m apart
        // do not touch one another.
        rock.position = Vec3(3.0f * i + 2, 0.4f, 20);  // half sunk into the ground
        physics.createCollider(rock);
    }
    EXPECT_TRUE(physics.step().empty());
}

TEST_F(ContactEventsTest, ATriggerSunkIntoTheTerrainOverlapsIt) {
    // Spans y from -0.5 to 0.5, so the ground at 0 cuts through its middle.
    const ColliderId pond = triggerBox(Vec3(5, 0, 5), Vec3(2, 0.5f, 2), "Water", 3);
    const auto events = physics.step();
    // The terrain counts as one collider, so a pond 4 m across gives one event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::TriggerBegin);
    EXPECT_EQ(events[0].first.collider, pond);
    EXPECT_EQ(events[0].second.tag, "Ground");
    EXPECT_EQ(events[0].second.userData, 900u);
}

TEST_F(ContactEventsTest, ACharacterStandingOnTheTerrainTouchesIt) {
    const ColliderId wolf = character(Vec3(5, 0, 5), "Player", 1);
    const auto events = physics.step();
    // No move was made beforehand: being placed with the foot at ground height already counts as
    // touching.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ContactKind::CollisionBegin);
    EXPECT_EQ(events[0].other(wolf).tag, "Ground");
    // Lifted off the ground (a jump), the contact ends.
    physics.moveCharacter(wolf, Vec3(0, 1.0f, 0));
    const auto after = physics.step();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].kind, ContactKind::CollisionEnd);
}

TEST_F(ContactEventsTest, UnmovedPairsKeepTheirStateAcrossSteps) {
    const ColliderId zone = triggerBox(Vec3(5, 1.2f, 5), Vec3(2, 1, 2), "Water", 3);
    // Lies wholly inside the zone and clear of the ground, so this pair is the only one that can
    // report.
    triggerBox(Vec3(6, 1.2f, 5), Vec3(0.5f), "Untagged", 4);
    EXPECT_EQ(stepFor(zone).size(), 1u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(physics.step().empty());
    // Re-setting the same pose tests the pair again and finds it still overlapping.
    physics.setPose(zone, Vec3(5, 1.2f, 5), Quat(1, 0, 0, 0));
    // Setting a pose must not count as leaving and entering again, or a volume placed anew each
    // frame would report without end.
    EXPECT_TRUE(physics.step().empty());
}

}  // namespace
}  // namespace tp
