// Scene-data codec for UI settings written as a word ("center", "radial"): the word must be
// one of the listed names, so a typo fails the scene load with the JSON path instead of
// quietly drawing something else. Included only by the .cpp files that register such fields.
#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "engine/reflection.h"
#include "engine/result.h"

namespace tp {

template <class E>
struct NamedValue {
    std::string_view name;
    E value;
};

template <class E>
Result<void> readNamedValue(E& out, const nlohmann::json& v, const LoadScope& s,
                            std::span<const NamedValue<E>> names, std::string_view expected) {
    if (v.is_string()) {
        const std::string& word = v.get_ref<const std::string&>();
        for (const NamedValue<E>& n : names) {
            if (n.name == word) {
                out = n.value;
                return {};
            }
        }
    }
    return s.error(expected, v);
}

}  // namespace tp
