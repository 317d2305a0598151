// Small helpers shared by the store tests: direct access to a database file through SQLite
// itself, with the shared temporary folder and log capture.
#pragma once

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace tp::test {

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
