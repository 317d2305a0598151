// GamePrefs over a real SQLite store in memory: every accessor against its key, the open level
// number's floor, the wolf index guard, the trace of writes and the fallback store.
#include "game/saved_state/game_prefs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "backends/sqlite_store/sqlite_store.h"
#include "engine/trace.h"

namespace {

struct Accessor {
    std::string key;
    std::function<void()> set;          // empty when the key has no setter
    std::int32_t written;               // what the setter writes
    std::function<std::int32_t()> get;  // empty when the key has no getter
    std::int32_t absent;                // what the getter returns on a fresh store
};

const std::vector<Accessor>& accessors() {
    static const std::vector<Accessor> table = {
        {"Level", [] { GamePrefs::SetOpenLevelNumber(7); }, 7, GamePrefs::GetOpenLevelNumber, 1},
        {"Policy", [] { GamePrefs::SetPolicy(1); }, 1, GamePrefs::GetPolicy, 0},
        {"Rate", [] { GamePrefs::SetRateUs(1); }, 1, GamePrefs::GetRateUs, 0},
        {"Vibration", [] { GamePrefs::SetVibration(2); }, 2, GamePrefs::GetVibration, 0},
        {"Sound", [] { GamePrefs::SetSound(1); }, 1, GamePrefs::GetSound, 0},
        {"Music", [] { GamePrefs::SetMusic(2); }, 2, GamePrefs::GetMusic, 0},
        {"Player", [] { GamePrefs::setPlayer(3); }, 3, GamePrefs::getPlayer, 0},
        {"Player1", GamePrefs::setPlayer1, 1, nullptr, 0},
        {"Player2", GamePrefs::setPlayer2, 1, GamePrefs::getPlayer2, 0},
        {"Player3", GamePrefs::setPlayer3, 1, GamePrefs::getPlayer3, 0},
        {"Player4", GamePrefs::setPlayer4, 1, GamePrefs::getPlayer4, 0},
        {"CameraRecentre", [] { GamePrefs::SetCameraRecentre(1); }, 1, GamePrefs::GetCameraRecentre,
         0},
        {"CameraInvert", [] { GamePrefs::SetCameraInvert(2); }, 2, GamePrefs::GetCameraInvert, 0},
        {"CameraSensitivity", [] { GamePrefs::SetCameraSensitivity(150); }, 150,
         GamePrefs::GetCameraSensitivity, 100},
        {"Coins", [] { GamePrefs::SetCoins(std::numeric_limits<std::int32_t>::min()); },
         std::numeric_limits<std::int32_t>::min(), GamePrefs::GetCoins, 0},
    };
    return table;
}

class GamePrefsTest : public ::testing::Test {
  protected:
    void SetUp() override { GamePrefs::useStore(store_.get()); }
    void TearDown() override { GamePrefs::useStore(nullptr); }

    std::unique_ptr<tp::SqliteStore> store_ = tp::SqliteStore::openInMemory();
};

TEST_F(GamePrefsTest, EveryAccessorUsesItsKey) {
    for (const Accessor& a : accessors()) {
        SCOPED_TRACE(a.key);
        EXPECT_FALSE(store_->hasKey(a.key));
        if (a.get) {
            EXPECT_EQ(a.get(), a.absent) << "fresh store";
        }

        tp::TraceRecorder recorder;
        a.set();
        EXPECT_EQ(store_->getInt(a.key), a.written);
        auto writes = recorder.named("store_write");
        ASSERT_EQ(writes.size(), 1u) << "one write per setter";
        EXPECT_EQ(writes[0].text("key"), a.key);
        EXPECT_EQ(writes[0].integer("value"), a.written);

        // Getters read the store at every call: a value put there behind their back shows.
        if (a.get) {
            store_->setInt(a.key, 12345);
            EXPECT_EQ(a.get(), 12345);
        }
    }
}

TEST_F(GamePrefsTest, OpenLevelNumberIsAtLeastOneOnlyWhenTheStoreSaysZero) {
    EXPECT_EQ(GamePrefs::GetOpenLevelNumber(), 1);
    store_->setInt("Level", 0);
    EXPECT_EQ(GamePrefs::GetOpenLevelNumber(), 1);
    GamePrefs::SetOpenLevelNumber(10);
    EXPECT_EQ(GamePrefs::GetOpenLevelNumber(), 10);
    // No validation: what the writers store is what the readers get.
    store_->setInt("Level", -3);
    EXPECT_EQ(GamePrefs::GetOpenLevelNumber(), -3);
}

TEST_F(GamePrefsTest, CameraSensitivityIsAHundredPercentUntilSetAboveZero) {
    for (const std::int32_t stored : {0, -20}) {
        store_->setInt("CameraSensitivity", stored);
        EXPECT_EQ(GamePrefs::GetCameraSensitivity(), 100) << stored;
    }
    GamePrefs::SetCameraSensitivity(40);
    EXPECT_EQ(GamePrefs::GetCameraSensitivity(), 40);
}

TEST_F(GamePrefsTest, PlayableFlagsStayAtOne) {
    for (int round = 0; round < 2; ++round) {
        GamePrefs::setPlayer1();
        GamePrefs::setPlayer2();
        GamePrefs::setPlayer3();
        GamePrefs::setPlayer4();
    }
    EXPECT_EQ(store_->getInt("Player1"), 1);
    EXPECT_EQ(GamePrefs::getPlayer2(), 1);
    EXPECT_EQ(GamePrefs::getPlayer3(), 1);
    EXPECT_EQ(GamePrefs::getPlayer4(), 1);
}

TEST_F(GamePrefsTest, PlayerIndexStaysInsideTheWolfList) {
    struct Case {
        std::int32_t stored;
        int index;
    };
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{99, 0},
                   Case{std::numeric_limits<std::int32_t>::min(), 0}}) {
        GamePrefs::setPlayer(c.stored);
        EXPECT_EQ(GamePrefs::playerIndex(), c.index) << "stored " << c.stored;
    }
    // A text value under "Player" reads as absent: wolf 0.
    store_->setString("Player", "3");
    EXPECT_EQ(GamePrefs::playerIndex(), 0);
}

TEST(GamePrefsFallbackTest, WithoutAStoreTheGameStillKeepsValuesInMemory) {
    GamePrefs::useStore(nullptr);
    tp::KvStore& fallback = GamePrefs::store();
    EXPECT_FALSE(fallback.persistent());
    EXPECT_FALSE(fallback.save());

    tp::TraceRecorder recorder;
    GamePrefs::SetCoins(300);
    EXPECT_EQ(GamePrefs::GetCoins(), 300);
    fallback.setFloat("FallbackFloat", 0.75f);
    fallback.setString(GamePrefs::viberKey, "On");
    EXPECT_EQ(fallback.getFloat("FallbackFloat"), 0.75f);
    EXPECT_EQ(fallback.getString("Viber"), "On");
    // The same contract as every store: another type reads as absent, no conversion.
    EXPECT_EQ(fallback.getInt("Viber"), 0);
    EXPECT_EQ(fallback.getString("Coins"), "");
    EXPECT_TRUE(fallback.hasKey("FallbackFloat"));
    EXPECT_FALSE(fallback.hasKey(GamePrefs::consentSetKey));
    ASSERT_EQ(recorder.named("store_write").size(), 3u);
    EXPECT_EQ(recorder.named("store_write")[2].text("value"), "On");

    // Setting a store replaces the fallback; resetting brings its values back.
    auto store = tp::SqliteStore::openInMemory();
    GamePrefs::useStore(store.get());
    EXPECT_EQ(&GamePrefs::store(), store.get());
    EXPECT_EQ(GamePrefs::GetCoins(), 0);
    GamePrefs::useStore(nullptr);
    EXPECT_EQ(&GamePrefs::store(), &fallback);
    EXPECT_EQ(GamePrefs::GetCoins(), 300);
}

}  // namespace
