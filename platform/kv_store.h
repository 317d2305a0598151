// The persistent key-value store as the game sees it: integer, float and text values by string
// key, kept between runs. The game reaches it only through this interface (GamePrefs, the ad
// service, the level clock); a backend decides where the values live (an SQLite file in the data
// folder, or memory when that folder cannot be used).
//
// All calls come from the main thread. No call throws or reports a failure to the caller except
// save(): a backend logs its own troubles and answers with the safe default value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tp {

class KvStore {
  public:
    virtual ~KvStore() = default;

    // Reads. An absent key reads 0, 0.0f or the empty text. A key holds one value of one type:
    // reading it as another type finds nothing and returns that type's default (no conversion).
    // Cost: a few microseconds, no disk write.
    virtual std::int32_t getInt(std::string_view key) const = 0;
    virtual float getFloat(std::string_view key) const = 0;
    virtual std::string getString(std::string_view key) const = 0;
    // True when the key holds a value of any type.
    virtual bool hasKey(std::string_view key) const = 0;

    // Writes replace the key's value and type. Each write is committed on its own before it
    // returns, so a process killed at any moment keeps every write that has returned. Cost: one
    // transaction with a flush to disk, a few hundred microseconds on a file. A committed write
    // emits the trace event "store_write" with "key" and "value" (int, double or text as
    // written). A write the backend cannot keep (a read-only or full disk) is still read back for
    // the rest of the session and emits "store_write_failed" with "key", "value" and "reason".
    virtual void setInt(std::string_view key, std::int32_t value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    // Makes everything written so far durable in the main file before it returns. Returns false
    // when it could not (the reason is logged), and when the store keeps nothing at all.
    virtual bool save() = 0;

    // False when the store lives in memory only: nothing written will be there next run.
    virtual bool persistent() const = 0;
};

}  // namespace tp
