/*
 * Reads the table of clip lengths from a JSON file and checks it before handing it on.
 * readClipTable stops at the first fault and returns an Error naming the file and the entry, so a
 * caller gets either the whole table or none of it.
 */
#include "apps/common/clip_table.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace tp {

Result<std::map<std::string, double>> readClipTable(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) return Error{file.string() + ": cannot open the clip table"};
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        return Error{file.string() + ": not valid JSON (" + std::string(e.what()) + ")"};
    }
    if (!doc.is_object() || !doc.contains("clips") || !doc["clips"].is_object())
        return Error{file.string() + ": /clips: expected an object of clip lengths in seconds"};
    std::map<std::string, double> clips;
    for (auto it = doc["clips"].begin(); it != doc["clips"].end(); ++it) {
        const auto& v = it.value();
        // The type test comes first because get<double>() throws on a non-number, and this loop is
        // outside the try block.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0)
            return Error{file.string() + ": /clips/" + it.key() +
                         ": expected a length in seconds above 0"};
        clips[it.key()] = v.get<double>();
    }
    return clips;
}

}  // namespace tp
