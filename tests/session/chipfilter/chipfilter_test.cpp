#include "session/chipfilter.h"

#include <gtest/gtest.h>

#include "text/cp1251.h"

namespace {
const std::vector<std::vector<std::string>> kGroups{
    {"PIC12F675", "PIC12F629"},
    {"PIC16F84A", "PIC16F877A", "PIC16F877", "PIC16LF877A", "PIC16F628A"},
    {"PIC18F452"},
    {std::string("Прошивка Brisel18"_w)},
};
}  // namespace

TEST(ChipFilter, PartsOfNamesWhateverTheirCaseAndSpaces) {
    const std::string firmware("Прошивка Brisel18"_w);
    const struct {
        std::string name;
        std::string filter;
        bool matches;
    } cases[] = {
        {"PIC16F877A", "877", true},
        {"PIC16F877A", "f877a", true},
        {"PIC16F877A", " 16F 877", true},
        {"PIC16F877A", "", true},
        {"PIC16F877A", "876", false},
        {"PIC16F877A", "877AA", false},
        {firmware, std::string("ПРОШИВКА"_w), true},
        {firmware, std::string("вкаbr"_w), true},
    };
    for (const auto& c : cases) EXPECT_EQ(ChipNameMatches(c.name, c.filter), c.matches) << c.name << " / " << c.filter;
}

TEST(ChipFilter, EveryGroupNarrowedToItsMatchesInListOrder) {
    EXPECT_EQ(MatchingChips(kGroups, "877"), (std::vector<std::vector<int>>{{}, {1, 2, 3}, {}, {}}));
    EXPECT_EQ(MatchingChips(kGroups, "6"), (std::vector<std::vector<int>>{{0, 1}, {0, 1, 2, 3, 4}, {}, {}}));
    // Nothing typed: the lists as they are.
    EXPECT_EQ(MatchingChips(kGroups, ""), (std::vector<std::vector<int>>{{0, 1}, {0, 1, 2, 3, 4}, {0}, {0}}));
    EXPECT_EQ(MatchingChips(kGroups, "xyz"), (std::vector<std::vector<int>>{{}, {}, {}, {}}));
}

TEST(ChipFilter, OnlyALoneMatchIsPicked) {
    EXPECT_EQ(SingleMatch(MatchingChips(kGroups, "452")), (ChipPlace{2, 0}));
    EXPECT_EQ(SingleMatch(MatchingChips(kGroups, "lf877")), (ChipPlace{1, 3}));
    EXPECT_EQ(SingleMatch(MatchingChips(kGroups, "877")), std::nullopt);
    EXPECT_EQ(SingleMatch(MatchingChips(kGroups, "xyz")), std::nullopt);
}
