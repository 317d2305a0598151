// Fuzzes the saved-settings store as it reads back what is on disk. Every run uses a fresh data
// folder, opens it with SqliteStore::open and reads every key the game keeps through GamePrefs.
//
// The first input byte picks how the folder is filled:
// - even: the remaining bytes are written as prefs.sqlite3 itself (a damaged, foreign or
//   hand-edited file). Opening must never crash, and a file the store refuses must still be
//   there, moved aside byte for byte, never deleted.
// - odd: a well-formed store is made with the SQLite API and its kv rows are filled with the types
//   and values the remaining bytes describe (see RowReader). The store must accept the file and
//   read back exactly what a well-typed row holds, and the default for everything else.
//   Bit 1 of the first byte puts that file in write-ahead-log mode.
//
// Set TMPDIR to a memory file system (scripts/fuzz uses /dev/shm): every run writes and flushes.
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sqlite_store/sqlite_store.h"
#include "engine/log.h"
#include "game/saved_state/game_prefs.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kAsidePrefix = "prefs.sqlite3.corrupt-";

// Every key the game keeps in the store.
const std::vector<std::string> kKeys = {"Level",
                                        "Policy",
                                        "Rate",
                                        "Vibration",
                                        "Sound",
                                        "Music",
                                        "Player",
                                        "Player1",
                                        "Player2",
                                        "Player3",
                                        "Player4",
                                        "Coins",
                                        std::string(GamePrefs::consentSetKey),
                                        std::string(GamePrefs::viberKey)};

const std::vector<std::string> kTypes = {"int", "float", "text"};

// The fuzzer looks for crashes; a broken invariant is made one.
void require(bool condition) {
    if (!condition) std::abort();
}

fs::path& baseDir() {
    static fs::path dir;
    return dir;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    require(static_cast<bool>(out));
}

// The files the store moved aside in dir (their -wal and -shm companions left out).
std::vector<fs::path> movedAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(kAsidePrefix) && !name.ends_with("-wal") && !name.ends_with("-shm"))
            found.push_back(entry.path());
    }
    return found;
}

// One value as SQLite can hold it.
struct Value {
    enum class Kind { Integer, Real, Text, Blob, Null } kind = Kind::Null;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;
};

struct Row {
    std::string key;
    std::string type;
    Value value;
};

// Decodes rows from bytes; a missing byte reads as 0, so every input decodes.
//   row   = key type value
//   key   = byte k: kKeys[k] when k < kKeys.size(), else a text (length byte, bytes)
//   type  = byte t: kTypes[t % 4] when t % 4 < 3, else a text
//   value = byte v: v % 5 = 0 integer (8 bytes, little endian), 1 real (8 bytes of a double),
//           2 text, 3 blob (length byte, bytes), 4 null
class RowReader {
  public:
    explicit RowReader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return at_ >= bytes_.size(); }

    Row next() {
        Row row;
        std::uint8_t k = byte();
        row.key = k < kKeys.size() ? kKeys[k] : text();
        std::uint8_t t = byte() % 4;
        row.type = t < kTypes.size() ? kTypes[t] : text();
        switch (byte() % 5) {
            case 0:
                row.value.kind = Value::Kind::Integer;
                row.value.integer = static_cast<std::int64_t>(word());
                break;
            case 1: {
                row.value.kind = Value::Kind::Real;
                std::uint64_t bits = word();
                std::memcpy(&row.value.real, &bits, sizeof bits);
                break;
            }
            case 2:
                row.value.kind = Value::Kind::Text;
                row.value.bytes = text();
                break;
            case 3:
                row.value.kind = Value::Kind::Blob;
                row.value.bytes = text();
                break;
            default:
                row.value.kind = Value::Kind::Null;
                break;
        }
        return row;
    }

  private:
    std::uint8_t byte() {
        return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0;
    }
    std::uint64_t word() {
        std::uint64_t w = 0;
        for (int i = 0; i < 8; ++i)
            w |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return w;
    }
    std::string text() {
        std::size_t length = byte();
        std::string out(bytes_.substr(std::min(at_, bytes_.size()), length));
        at_ += out.size();
        return out;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

void exec(sqlite3* db, const char* sql) {
    require(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK);
}

// Writes a store file with our table and the rows; returns the rows as the file holds them
// (the last row of a key wins).
std::map<std::string, Row> makeStore(const fs::path& file, std::string_view description, bool wal) {
    sqlite3* db = nullptr;
    require(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) == SQLITE_OK);
    exec(db, "PRAGMA page_size=512");
    if (wal) exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
    sqlite3_stmt* insert = nullptr;
    require(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)",
                               -1, &insert, nullptr) == SQLITE_OK);
    std::map<std::string, Row> rows;
    RowReader reader(description);
    exec(db, "BEGIN");
    while (!reader.done()) {
        Row row = reader.next();
        sqlite3_bind_text(insert, 1, row.key.data(), static_cast<int>(row.key.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, row.type.data(), static_cast<int>(row.type.size()),
                          SQLITE_TRANSIENT);
        const Value& v = row.value;
        switch (v.kind) {
            case Value::Kind::Integer:
                sqlite3_bind_int64(insert, 3, v.integer);
                break;
            case Value::Kind::Real:
                sqlite3_bind_double(insert, 3, v.real);
                break;
            case Value::Kind::Text:
                sqlite3_bind_text(insert, 3, v.bytes.data(), static_cast<int>(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            case Value::Kind::Blob:
                sqlite3_bind_blob(insert, 3, v.bytes.data(), static_cast<int>(v.bytes.size()),
                                  SQLITE_TRANSIENT);
                break;
            case Value::Kind::Null:
                sqlite3_bind_null(insert, 3);
                break;
        }
        require(sqlite3_step(insert) == SQLITE_DONE);
        sqlite3_reset(insert);
        rows[row.key] = std::move(row);
    }
    exec(db, "COMMIT");
    sqlite3_finalize(insert);
    require(sqlite3_close(db) == SQLITE_OK);
    return rows;
}

// Reads every key the game keeps, the way the game reads them, and every key as each type.
void readEverything() {
    require(GamePrefs::GetOpenLevelNumber() != 0);
    (void)GamePrefs::GetPolicy();
    (void)GamePrefs::GetRateUs();
    (void)GamePrefs::GetVibration();
    (void)GamePrefs::GetSound();
    (void)GamePrefs::GetMusic();
    (void)GamePrefs::getPlayer();
    (void)GamePrefs::getPlayer2();
    (void)GamePrefs::getPlayer3();
    (void)GamePrefs::getPlayer4();
    (void)GamePrefs::GetCoins();
    const int wolf = GamePrefs::playerIndex();
    require(wolf >= 0 && wolf <= 3);
    tp::KvStore& store = GamePrefs::store();
    (void)store.getInt(GamePrefs::consentSetKey);
    (void)store.getString(GamePrefs::viberKey);
    for (const std::string& key : kKeys) {
        (void)store.hasKey(key);
        (void)store.getInt(key);
        (void)store.getFloat(key);
        (void)store.getString(key);
    }
}

// What the store must answer for a row written by makeStore.
void checkRow(const tp::KvStore& store, const Row& row) {
    const Value& v = row.value;
    require(store.hasKey(row.key));
    const bool isInt = row.type == "int";
    const bool isFloat = row.type == "float";
    const bool isText = row.type == "text";
    const bool int32 = v.kind == Value::Kind::Integer &&
                       v.integer >= std::numeric_limits<std::int32_t>::min() &&
                       v.integer <= std::numeric_limits<std::int32_t>::max();
    require(store.getInt(row.key) == (isInt && int32 ? static_cast<std::int32_t>(v.integer) : 0));
    const float f = store.getFloat(row.key);
    if (!isFloat) require(f == 0.0f);
    if (isFloat && v.kind == Value::Kind::Real && std::isfinite(v.real) &&
        std::abs(v.real) <= std::numeric_limits<float>::max())
        require(f == static_cast<float>(v.real));
    const std::string s = store.getString(row.key);
    if (!isText) require(s.empty());
    if (isText && (v.kind == Value::Kind::Text || v.kind == Value::Kind::Blob))
        require(s == v.bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Refused files are the point here: one warning per run would drown the fuzzer's output.
    tp::setStderrLogLevel(tp::LogLevel::Error);
    baseDir() = fs::temp_directory_path() / ("tp-store-fuzz-" + std::to_string(getpid()));
    fs::create_directories(baseDir());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(baseDir(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const fs::path dir = baseDir() / "data";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / kFileName;

    const bool madeStore = (mode & 1) != 0;
    std::map<std::string, Row> rows;
    if (madeStore) {
        rows = makeStore(file, rest, (mode & 2) != 0);
    } else {
        writeBytes(file, rest);
    }
    const std::string original = readBytes(file);

    {
        std::unique_ptr<tp::SqliteStore> store = tp::SqliteStore::open(dir);
        require(store != nullptr);
        GamePrefs::useStore(store.get());
        readEverything();
        if (madeStore) {
            require(store->persistent());
            for (const auto& [key, row] : rows)
                checkRow(*store, row);
        }
        // A file the store took must also take writes without harm.
        GamePrefs::SetCoins(GamePrefs::GetCoins() == 7 ? 8 : 7);
        store->setString(GamePrefs::viberKey, "on");
        (void)store->save();
        GamePrefs::useStore(nullptr);
    }

    // Whatever the store thought of the file, the player's bytes are still on disk.
    const std::vector<fs::path> aside = movedAside(dir);
    require(aside.size() <= 1);
    if (aside.empty()) {
        require(fs::exists(file));
    } else {
        require(!madeStore);
        require(readBytes(aside.front()) == original);
    }
    return 0;
}
