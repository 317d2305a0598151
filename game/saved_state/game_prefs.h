// GamePrefs: the one place that names the game's saved settings and progress.
//
// A static class with no state of its own: every accessor performs exactly one read or one write
// in the current key-value store, nothing is cached, and there is no load or save step. A value
// written on one screen is what the next read returns anywhere in the game. All values are
// 32-bit signed integers; an absent key reads 0 (the open level number excepted, see below).
//
// Conventions of the stored values:
// - Switch settings ("Sound", "Music", "Vibration"): 0 never set, 1 off, 2 on. Only 2 is on.
// - Flags ("Policy", "Rate", "Player1" to "Player4"): 0 until set, then 1. Nothing clears them.
// - "Level" is a 1-based level number, 1 to 10; "Player" a 0-based wolf index, 0 to 3.
// The accessors do not validate: the writers keep those ranges. Readers that use a stored value
// as an index go through playerIndex(), which never leaves 0 to 3.
//
// Main thread only, like the store itself.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kv_store.h"

class GamePrefs {
  public:
    GamePrefs() = delete;

    // The store every accessor uses. Not owned: the application sets it at start-up and keeps
    // it alive while the game runs; nullptr goes back to the fallback. Without a store set,
    // store() is a process-wide store in memory that keeps nothing between runs.
    static void useStore(tp::KvStore* store);
    static tp::KvStore& store();

    // Keys that other classes read directly in the store, named here so that this class lists
    // everything the game keeps. "ConsentSet" (integer): 1 = personalised advertising allowed;
    // nothing in the game writes it. "Viber" (text): read by the level clock; a different key
    // from the integer "Vibration".
    static constexpr std::string_view consentSetKey = "ConsentSet";
    static constexpr std::string_view viberKey = "Viber";

    // "Level": highest level number open for play. The getter returns 1 when the store yields 0.
    static void SetOpenLevelNumber(std::int32_t x);
    static std::int32_t GetOpenLevelNumber();
    // "Policy": 1 once the privacy notice has been accepted.
    static void SetPolicy(std::int32_t x);
    static std::int32_t GetPolicy();
    // "Rate": 1 once the player has chosen to rate the game.
    static void SetRateUs(std::int32_t x);
    static std::int32_t GetRateUs();
    // "Vibration", "Sound", "Music": switch settings, 0 / 1 / 2.
    static void SetVibration(std::int32_t x);
    static std::int32_t GetVibration();
    static void SetSound(std::int32_t x);
    static std::int32_t GetSound();
    static void SetMusic(std::int32_t x);
    static std::int32_t GetMusic();
    // "Player": index of the chosen wolf, 0 to 3 as written by the wolf selection.
    static void setPlayer(std::int32_t p);
    static std::int32_t getPlayer();
    // "Player1" to "Player4": playable flags of the wolves with index 0 to 3; the setters write 1.
    static void setPlayer1();
    static void setPlayer2();
    static void setPlayer3();
    static void setPlayer4();
    static std::int32_t getPlayer2();
    static std::int32_t getPlayer3();
    static std::int32_t getPlayer4();
    // Camera settings. "CameraRecentre": the view eases back behind the running wolf; a switch
    // whose default (0, never set) is on, so only 1 turns it off. "CameraInvert": a switch,
    // only 2 is on (up tilts the view down). "CameraSensitivity": percent of the normal orbit
    // speed; the getter returns 100 when the store yields 0 or less.
    static void SetCameraRecentre(std::int32_t x);
    static std::int32_t GetCameraRecentre();
    static void SetCameraInvert(std::int32_t x);
    static std::int32_t GetCameraInvert();
    static void SetCameraSensitivity(std::int32_t percent);
    static std::int32_t GetCameraSensitivity();
    // "Coins": the coin balance.
    static void SetCoins(std::int32_t no);
    static std::int32_t GetCoins();

    // "LevelsDone": the levels completed at least once, bit n-1 for level n (1 to 10). Numbers
    // outside 1 to 10 are ignored by the setter and read as not completed; stray high bits of an
    // edited store are ignored too.
    static void setLevelCompleted(std::int32_t levelNo);
    static bool isLevelCompleted(std::int32_t levelNo);
    // The level Continue starts: the first of 1 to 10 not yet completed, or 0 when none has been
    // completed yet (nothing to continue) or all ten are.
    static std::int32_t continueLevel();

    // The chosen wolf as a safe index into a four-entry wolf list: getPlayer() when it lies in
    // 0 to 3, else 0. One read, like every accessor.
    static int playerIndex();
};
