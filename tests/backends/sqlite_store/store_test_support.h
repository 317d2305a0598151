// Small helpers shared by the store tests: direct access to a database file through SQLite
// itself, with the shared temporary folder and log capture.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/kv_store.h"

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace tp::test {

// One stored value of any of the store's types.
using Value = std::variant<std::int32_t, float, std::string>;

inline void write(KvStore& store, const std::string& key, const Value& value) {
    if (auto* i = std::get_if<std::int32_t>(&value)) store.setInt(key, *i);
    if (auto* f = std::get_if<float>(&value)) store.setFloat(key, *f);
    if (auto* s = std::get_if<std::string>(&value)) store.setString(key, *s);
}

// What the store answers for key, read as the type that value holds.
inline Value read(const KvStore& store, const std::string& key, const Value& like) {
    if (std::holds_alternative<std::int32_t>(like)) return store.getInt(key);
    if (std::holds_alternative<float>(like)) return store.getFloat(key);
    return store.getString(key);
}

// NaN compares unequal to itself but must still come back as NaN.
inline bool same(const Value& a, const Value& b) {
    if (auto* fa = std::get_if<float>(&a)) {
        auto* fb = std::get_if<float>(&b);
        return fb != nullptr && (std::isnan(*fa) ? std::isnan(*fb) : *fa == *fb);
    }
    return a == b;
}

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a database file with SQLite directly, as another program would; returns the first
// column of every row, or "error: <message>" as the only row when SQLite fails.
inline std::vector<std::string> runSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        rows = {std::string("error: ") + sqlite3_errmsg(db)};
        sqlite3_close(db);
        return rows;
    }
    auto collect = [](void* out, int columns, char** values, char**) {
        auto* list = static_cast<std::vector<std::string>*>(out);
        list->emplace_back(columns > 0 && values[0] != nullptr ? values[0] : "");
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        rows = {std::string("error: ") + (error != nullptr ? error : "unknown")};
        sqlite3_free(error);
    }
    sqlite3_close(db);
    return rows;
}

}  // namespace tp::test
