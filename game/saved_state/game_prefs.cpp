#include "game/saved_state/game_prefs.h"

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "engine/trace.h"

namespace {

constexpr std::string_view kLevel = "Level";
constexpr std::string_view kPolicy = "Policy";
constexpr std::string_view kRate = "Rate";
constexpr std::string_view kVibration = "Vibration";
constexpr std::string_view kCameraRecentre = "CameraRecentre";
constexpr std::string_view kCameraInvert = "CameraInvert";
constexpr std::string_view kCameraSensitivity = "CameraSensitivity";
constexpr std::string_view kSound = "Sound";
constexpr std::string_view kMusic = "Music";
constexpr std::string_view kPlayer = "Player";
constexpr std::string_view kPlayer1 = "Player1";
constexpr std::string_view kPlayer2 = "Player2";
constexpr std::string_view kPlayer3 = "Player3";
constexpr std::string_view kPlayer4 = "Player4";
constexpr std::string_view kCoins = "Coins";
constexpr std::string_view kLevelsDone = "LevelsDone";
constexpr int kLevelCount = 10;

// The wolf lists of the wolf selection and the gameplay scene hold four entries.
constexpr int kWolfCount = 4;

// The store used until the application sets one: tests, tools and a game started without a data
// folder still get a store that keeps the KvStore contract, only in memory. It lives here rather
// than in a backend so that the game code needs no library to run.
class MemoryStore : public tp::KvStore {
  public:
    std::int32_t getInt(std::string_view key) const override { return read<std::int32_t>(key); }
    float getFloat(std::string_view key) const override { return read<float>(key); }
    std::string getString(std::string_view key) const override { return read<std::string>(key); }
    bool hasKey(std::string_view key) const override { return values_.contains(key); }

    void setInt(std::string_view key, std::int32_t value) override { write(key, value); }
    void setFloat(std::string_view key, float value) override { write(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        write(key, std::string(value));
    }

    // Nothing here can be made durable.
    bool save() override { return false; }
    bool persistent() const override { return false; }

  private:
    using Value = std::variant<std::int32_t, float, std::string>;

    // A key holding another type reads as absent for this one, as in every store.
    template <class T>
    T read(std::string_view key) const {
        auto found = values_.find(key);
        if (found == values_.end()) return T{};
        const T* value = std::get_if<T>(&found->second);
        return value != nullptr ? *value : T{};
    }

    template <class T>
    void write(std::string_view key, T value) {
        auto found = values_.find(key);
        if (found == values_.end()) {
            values_.emplace(std::string(key), value);
        } else {
            found->second = value;
        }
        if (tp::trace().enabled())
            tp::trace().emit("store_write", {{"key", key}, {"value", value}});
    }

    std::map<std::string, Value, std::less<>> values_;
};

tp::KvStore* current = nullptr;

tp::KvStore& fallback() {
    static MemoryStore instance;
    return instance;
}

std::int32_t get(std::string_view key) {
    return GamePrefs::store().getInt(key);
}
void set(std::string_view key, std::int32_t value) {
    GamePrefs::store().setInt(key, value);
}

}  // namespace

void GamePrefs::useStore(tp::KvStore* store) {
    current = store;
}

tp::KvStore& GamePrefs::store() {
    return current != nullptr ? *current : fallback();
}

void GamePrefs::SetOpenLevelNumber(std::int32_t x) {
    set(kLevel, x);
}

std::int32_t GamePrefs::GetOpenLevelNumber() {
    // A fresh store has every level closed but the first.
    std::int32_t level = get(kLevel);
    return level == 0 ? 1 : level;
}

void GamePrefs::SetPolicy(std::int32_t x) {
    set(kPolicy, x);
}
std::int32_t GamePrefs::GetPolicy() {
    return get(kPolicy);
}
void GamePrefs::SetRateUs(std::int32_t x) {
    set(kRate, x);
}
std::int32_t GamePrefs::GetRateUs() {
    return get(kRate);
}
void GamePrefs::SetVibration(std::int32_t x) {
    set(kVibration, x);
}
std::int32_t GamePrefs::GetVibration() {
    return get(kVibration);
}
void GamePrefs::SetSound(std::int32_t x) {
    set(kSound, x);
}
std::int32_t GamePrefs::GetSound() {
    return get(kSound);
}
void GamePrefs::SetMusic(std::int32_t x) {
    set(kMusic, x);
}
std::int32_t GamePrefs::GetMusic() {
    return get(kMusic);
}
void GamePrefs::setPlayer(std::int32_t p) {
    set(kPlayer, p);
}
std::int32_t GamePrefs::getPlayer() {
    return get(kPlayer);
}
void GamePrefs::setPlayer1() {
    set(kPlayer1, 1);
}
void GamePrefs::setPlayer2() {
    set(kPlayer2, 1);
}
void GamePrefs::setPlayer3() {
    set(kPlayer3, 1);
}
void GamePrefs::setPlayer4() {
    set(kPlayer4, 1);
}
std::int32_t GamePrefs::getPlayer2() {
    return get(kPlayer2);
}
std::int32_t GamePrefs::getPlayer3() {
    return get(kPlayer3);
}
std::int32_t GamePrefs::getPlayer4() {
    return get(kPlayer4);
}
void GamePrefs::SetCoins(std::int32_t no) {
    set(kCoins, no);
}
std::int32_t GamePrefs::GetCoins() {
    return get(kCoins);
}

void GamePrefs::setLevelCompleted(std::int32_t levelNo) {
    if (levelNo < 1 || levelNo > kLevelCount) return;
    const std::int32_t done = get(kLevelsDone);
    const std::int32_t bit = std::int32_t{1} << (levelNo - 1);
    // Written only when it changes, so replaying a level leaves the store alone.
    if ((done & bit) == 0) set(kLevelsDone, done | bit);
}

bool GamePrefs::isLevelCompleted(std::int32_t levelNo) {
    if (levelNo < 1 || levelNo > kLevelCount) return false;
    return (get(kLevelsDone) & (std::int32_t{1} << (levelNo - 1))) != 0;
}

std::int32_t GamePrefs::continueLevel() {
    const std::int32_t all = (std::int32_t{1} << kLevelCount) - 1;
    const std::int32_t done = get(kLevelsDone) & all;
    if (done == 0 || done == all) return 0;
    for (std::int32_t level = 1; level <= kLevelCount; ++level)
        if ((done & (std::int32_t{1} << (level - 1))) == 0) return level;
    return 0;
}

int GamePrefs::playerIndex() {
    // Read once: the stored value may come from an older or edited file, and a value outside
    // the list would index past the end of it.
    std::int32_t player = getPlayer();
    return player >= 0 && player < kWolfCount ? player : 0;
}

void GamePrefs::SetCameraRecentre(std::int32_t x) {
    set(kCameraRecentre, x);
}
std::int32_t GamePrefs::GetCameraRecentre() {
    return get(kCameraRecentre);
}
void GamePrefs::SetCameraInvert(std::int32_t x) {
    set(kCameraInvert, x);
}
std::int32_t GamePrefs::GetCameraInvert() {
    return get(kCameraInvert);
}
void GamePrefs::SetCameraSensitivity(std::int32_t percent) {
    set(kCameraSensitivity, percent);
}
std::int32_t GamePrefs::GetCameraSensitivity() {
    const std::int32_t percent = get(kCameraSensitivity);
    return percent <= 0 ? 100 : percent;
}
