#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace qvb::test {

// A table row's name from any text, in the letters, digits and '_' that gtest
// allows: every other run of characters becomes one '_', a minus sign before
// a digit "minus" (so -1 and 1 stay apart), and nothing at all "empty".
inline std::string RowName(std::string_view text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) != 0 && c < 0x80) {
            name += static_cast<char>(c);
        } else if (c == '-' && i + 1 < text.size() &&
                   std::isdigit(static_cast<unsigned char>(text[i + 1])) != 0) {
            name += name.empty() || name.back() == '_' ? "minus" : "_minus";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name.empty() ? "empty" : name;
}

// Names every row of a table after its printed value (the table's PrintTo),
// so ctest lists which row is which.
struct PrintedRowName {
    template <class Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
        return RowName(::testing::PrintToString(info.param));
    }
};

}  // namespace qvb::test
