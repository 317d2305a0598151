/*
 * Checks that calls on the Analytics facade turn into the right service events, using the real
 * local service on a temporary folder. Each event is compared twice, once as traced and once as
 * read back from the stored queue. The describe overloads bring both forms to the same text, a
 * kind followed by its fields as JSON, so one list of expected strings serves both. A last test
 * runs the facade with no service and expects no trace at all.
 */
#include "game/analytics/analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "backends/local_analytics/local_analytics.h"
#include "engine/trace.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tp::test::TempDir;
using Json = nlohmann::ordered_json;

// One service event as "kind {fields}", the fields in the order the service lists them.
std::string describe(const std::string& kind, const Json& fields) {
    // The ordered JSON type keeps fields in insertion order, so a change in field order fails the
    // comparison too.
    return kind + " " + fields.dump();
}

std::string describe(const tp::TraceEvent& event) {
    // Starts as an empty object because a default Json is null: an event without fields must read
    // "start {}", not "start null".
    Json fields = Json::object();
    for (const auto& field : event.fields) {
        // The kind becomes the prefix of the text, and stored is checked on its own by the test;
        // neither belongs to the event's fields.
        if (field.key == "kind" || field.key == "stored") continue;
        // Assigns the value with its own type, so a score is written as the number 3 and an id as
        // a quoted string.
        std::visit([&](const auto& value) { fields[field.key] = value; }, field.value);
    }
    return describe(event.text("kind"), fields);
}

std::vector<std::string> storedEvents(const fs::path& dataDir) {
    auto dump = tp::LocalAnalytics::dumpEvents(dataDir);
    EXPECT_TRUE(dump.ok()) << dump.error().message;
    std::vector<std::string> out;
    // A failed dump has already been recorded as a test failure; the empty list avoids reading a
    // value that is not there.
    if (!dump.ok()) return out;
    for (const auto& line : dump.value()) {
        Json row = Json::parse(line);
        out.push_back(describe(row["kind"].get<std::string>(), row["fields"]));
    }
    return out;
}

class AnalyticsFacade : public ::testing::Test {
  protected:
    // dir_ is declared before service_ because the service is built from its path. The start made
    // here counts towards the startCount checked at the end of the test.
    AnalyticsFacade() : service_(dir_.path()) {
        service_.start();
        Analytics::useService(&service_);
    }
    // Unhooks the facade before service_ is destroyed, so it is not left with a dangling pointer.
    ~AnalyticsFacade() override { Analytics::useService(nullptr); }

    TempDir dir_;
    tp::LocalAnalytics service_;
};

// Each facade call, through the real local service, becomes exactly these service events in
// this order: every one is traced, and all but start reach the queue.
TEST_F(AnalyticsFacade, EachCallSendsItsServiceEvents) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::vector<std::string> events;
    };
    const std::string rewardedAd = R"("type":"rewarded_video")";
    // Values are written in their shortest plain form: 1.5f gives 1.5, 16777216.0f gives 16777216
    // without a point or exponent, and -0.0f gives 0 without a sign. Level calls send the
    // progression event first and the design event second; reward calls send design first, then
    // ad.
    const Case cases[] = {
        {"initialize passes every call through",
         [] {
             Analytics::initialize(1);
             Analytics::initialize(1);
             Analytics::initialize(1);
         },
         {"start {}", "start {}", "start {}"}},
        {"privacy accepted",
         [] { Analytics::LogEvent("MainMenu", "PrivacyAccepted", 1); },
         {R"(design {"id":"MainMenu:PrivacyAccepted:1"})"}},
        {"first wolf is value 0",
         [] { Analytics::LogEvent("WolfSelection", "SelectedWolf", 0); },
         {R"(design {"id":"WolfSelection:SelectedWolf:0"})"}},
        {"negative zero reads as 0",
         [] { Analytics::LogEvent("WolfSelection", "SelectedWolf", -0.0f); },
         {R"(design {"id":"WolfSelection:SelectedWolf:0"})"}},
        {"negative whole value",
         [] { Analytics::LogEvent("Test", "Offset", -3); },
         {R"(design {"id":"Test:Offset:-3"})"}},
        {"fractional value",
         [] { Analytics::LogEvent("Test", "Half", 1.5f); },
         {R"(design {"id":"Test:Half:1.5"})"}},
        {"large whole value",
         [] { Analytics::LogEvent("Test", "Big", 16777216.0f); },
         {R"(design {"id":"Test:Big:16777216"})"}},
        {"level start",
         [] { Analytics::LogLevelStart(3); },
         {R"(progression {"status":"start","part1":"GamePlay","part2":"Level","score":3})",
          R"(design {"id":"GamePlay:LevelStart:3"})"}},
        {"level complete",
         [] { Analytics::LogLevelComplete(7); },
         {R"(progression {"status":"complete","part1":"GamePlay","part2":"Level","score":7})",
          R"(design {"id":"GamePlay:LevelComplete:7"})"}},
        {"level fail reports LevelFailed",
         [] { Analytics::LogLevelFail(10); },
         {R"(progression {"status":"fail","part1":"GamePlay","part2":"Level","score":10})",
          R"(design {"id":"GamePlay:LevelFailed:10"})"}},
        {"coins reward on wolf selection",
         [] { Analytics::rewardGivenToUser("WolfSelection", "Coins", 1); },
         {R"(design {"id":"WolfSelection:RewardGiven_Coins:1"})",
          R"(ad {"action":"reward_received",)" + rewardedAd +
              R"(,"sdk":"WolfSelection","placement":"1"})"}},
        {"revive reward",
         [] { Analytics::rewardGivenToUser("GamePlay", "Revived", 1); },
         {R"(design {"id":"GamePlay:RewardGiven_Revived:1"})",
          R"(ad {"action":"reward_received",)" + rewardedAd +
              R"(,"sdk":"GamePlay","placement":"1"})"}},
        {"revive video failed",
         [] { Analytics::rewardedVideoFailed("GamePlay", "Revive", 1); },
         {R"(design {"id":"GamePlay:RewardFailed_Revive:1"})",
          R"(ad {"action":"failed_show",)" + rewardedAd + R"(,"sdk":"GamePlay","placement":"1"})"}},
        {"screen",
         [] { Analytics::LogScreen("MainMenu"); },
         {R"(design {"id":"screenName:MainMenu"})"}},
        {"game over", [] { Analytics::GameOver(); }, {"end {}"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one queue, so its length is noted first and only what the call adds is
        // compared. The second case starts at 0, as start events are not stored, and the third at
        // 1.
        const std::size_t storedBefore = storedEvents(dir_.path()).size();
        // Created for each case just before the call, so it holds no events from earlier cases.
        tp::TraceRecorder recorder;
        c.call();

        std::vector<std::string> traced;
        for (const tp::TraceEvent& event : recorder.named("analytics")) {
            traced.push_back(describe(event));
            const bool stored = std::get<bool>(*event.field("stored"));
            EXPECT_EQ(stored, event.text("kind") != "start") << tp::formatTraceLine(event);
        }
        EXPECT_EQ(traced, c.events);

        std::vector<std::string> expectedStored;
        for (const std::string& event : c.events) {
            // Tests for the prefix with its space, so only the service's start event is dropped. A
            // level start begins with "progression" and stays in the list.
            if (event.rfind("start ", 0) != 0) expectedStored.push_back(event);
        }
        const std::vector<std::string> stored = storedEvents(dir_.path());
        // Must stop the test on failure: with fewer events than before, the iterator below would
        // point past the end.
        ASSERT_GE(stored.size(), storedBefore);
        EXPECT_EQ(std::vector<std::string>(stored.begin() + storedBefore, stored.end()),
                  expectedStored);
    }
    // One start from the fixture and three from the initialize case.
    EXPECT_EQ(service_.startCount(), 4);
}

TEST(AnalyticsWithoutService, DropsEveryCallSilently) {
    // Set explicitly, so the result does not depend on which tests ran earlier.
    Analytics::useService(nullptr);
    tp::TraceRecorder recorder;
    Analytics::initialize(1);
    Analytics::LogEvent("MainMenu", "QuitGame", 1);
    Analytics::LogLevelStart(1);
    Analytics::LogLevelComplete(1);
    Analytics::LogLevelFail(1);
    Analytics::rewardGivenToUser("GamePlay", "Revived", 1);
    Analytics::rewardedVideoFailed("GamePlay", "Revive", 1);
    Analytics::LogScreen("MainMenu");
    Analytics::GameOver();
    // Looks at events of any name, not just analytics ones, after calling each facade method that
    // the first test uses.
    EXPECT_TRUE(recorder.events().empty());
}

}  // namespace
