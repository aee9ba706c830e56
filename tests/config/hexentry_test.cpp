#include "config/hexentry.h"

#include <gtest/gtest.h>

namespace {

TEST(HexEntry, KeysPassAsUpperCaseHexDigitsOrBackspace) {
    const struct {
        char key;
        char inserted;
    } cases[] = {{'0', '0'}, {'9', '9'}, {'A', 'A'}, {'f', 'F'}, {'g', 0}, {'G', 0}, {' ', 0}, {'-', 0}, {8, 8},
                 {'\xE0', 0}};
    for (const auto& c : cases) EXPECT_EQ(HexEntryKey(c.key), c.inserted) << int(c.key);
}

TEST(HexEntry, TextIsReadFromTheRightAndCutToFourDigits) {
    const struct {
        const char* text;
        const char* shown;  // nullptr: the text stands
    } cases[] = {
        {"", nullptr},        {"3", nullptr},        {"3fff", nullptr},    {"FFFF", nullptr},
        {"12345", "2345"},    {"1X2F", "002F"},      {"ab cd", "00CD"},    {"G", "0000"},
        {"100000", "0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fixed = HexEntryFix(c.text);
        if (c.shown == nullptr) EXPECT_FALSE(fixed.has_value());
        else EXPECT_EQ(fixed, std::optional<std::string>(c.shown));
    }
}

}  // namespace
