// timberpaw-store-check --data-dir DIR --trace FILE [--allow KEY=V1,V2,...]... [--exact]
//
// Checks a store left by a game that was killed at some moment, against the trace the game
// wrote up to then (one line per committed write, "store_write", per write the file refused,
// "store_write_failed", and per explicit save, "store_saved"):
//   - no saved file was moved aside (the store opened cleanly, nothing was judged corrupt);
//   - every key the trace shows written holds a value it was given: one seen in the trace or
//     one of the values allowed for it (the write that was under way when the game died);
//     with --exact (a game that ended by itself), the last value committed for it;
//   - every key written before the last explicit save is present.
// The store is read as the game would read it: read-only when the disk is full or read-only.
// Prints one line per failure and exits 1 if there is any; 0 when all holds ("ok", the keys
// checked and the writes the file refused); 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "backends/sqlite_store/sqlite_store.h"
#include "engine/log.h"
#include "engine/printable_text.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "timberpaw-store-check: %s\nusage: timberpaw-store-check --data-dir DIR "
                 "--trace FILE [--allow KEY=V1,V2,...]... [--exact]\n",
                 tp::printable(why).c_str());
    return 2;
}

std::string text(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path dataDir, traceFile;
    std::map<std::string, std::set<std::string>> allowed;
    bool exact = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--exact") {
            exact = true;
            continue;
        }
        if (i + 1 >= argc) return usage(("missing value after " + a).c_str());
        std::string v = argv[++i];
        if (a == "--data-dir") {
            dataDir = v;
        } else if (a == "--trace") {
            traceFile = v;
        } else if (a == "--allow") {
            auto eq = v.find('=');
            if (eq == std::string::npos) return usage("--allow expects KEY=V1,V2");
            std::string key = v.substr(0, eq), rest = v.substr(eq + 1);
            for (std::size_t start = 0; start <= rest.size();) {
                std::size_t comma = rest.find(',', start);
                if (comma == std::string::npos) comma = rest.size();
                allowed[key].insert(rest.substr(start, comma - start));
                start = comma + 1;
            }
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }
    if (dataDir.empty() || traceFile.empty()) return usage("--data-dir and --trace are needed");

    int failures = 0;
    auto fail = [&](const std::string& why) {
        std::printf("FAIL %s\n", why.c_str());
        ++failures;
    };

    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            fail("a saved file was moved aside as unreadable: " + entry.path().string());

    // What the trace says was committed, and what came before the last explicit save.
    std::map<std::string, std::set<std::string>> written;
    std::map<std::string, std::string> last;
    std::map<std::string, std::string> types;
    int refused = 0;
    std::set<std::string> beforeSave, sinceSave;
    std::ifstream in(traceFile);
    std::string line;
    while (std::getline(in, line)) {
        nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.is_discarded() || !e.is_object()) continue;  // the line the kill cut short
        const std::string ev = e.value("ev", "");
        if (ev == "store_write" && e.contains("key") && e.contains("value")) {
            const std::string key = e["key"].get<std::string>();
            written[key].insert(text(e["value"]));
            last[key] = text(e["value"]);
            types[key] = e["value"].is_string()           ? "text"
                         : e["value"].is_number_integer() ? "int"
                                                          : "float";
            sinceSave.insert(key);
        } else if (ev == "store_write_failed") {
            ++refused;
        } else if (ev == "store_saved") {
            beforeSave.insert(sinceSave.begin(), sinceSave.end());
            sinceSave.clear();
        }
    }

    tp::setStderrLogLevel(tp::LogLevel::Error);
    auto store = tp::SqliteStore::open(dataDir);
    if (store->file().empty()) fail("the store did not open from " + dataDir.string());
    for (const auto& [key, values] : written) {
        if (!store->hasKey(key)) {
            if (beforeSave.count(key)) fail(key + " was saved but is missing");
            continue;
        }
        const std::string& type = types[key];
        std::string value = type == "text"  ? store->getString(key)
                            : type == "int" ? std::to_string(store->getInt(key))
                                            : nlohmann::json(store->getFloat(key)).dump();
        if (exact) {
            if (value != last[key])
                fail(key + " holds " + value + ", not " + last[key] + " as last saved");
        } else if (!values.count(value) && !allowed[key].count(value)) {
            fail(key + " holds " + value + ", a value it was never given");
        }
    }
    if (failures == 0) std::printf("ok %zu keys, %d writes refused\n", written.size(), refused);
    return failures == 0 ? 0 : 1;
}
