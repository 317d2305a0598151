// Readable names for table-driven cases: the case's `what` with every character that is not a
// letter or digit made an underscore ("camera yawed 90" -> camera_yawed_90).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tp::physics_test {

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char ch : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    }
};

}  // namespace tp::physics_test
