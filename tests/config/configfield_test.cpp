#include "config/configfield.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cp1251.h"

namespace {

TEST(ConfigField, OptionLinesBecomeMasksCaptionAndItems) {
    const struct {
        const char* line;
        std::uint32_t address;
        std::uint16_t keep;
        std::uint16_t set;
        const char* caption;
        const char* item;
    } cases[] = {
        {"F00=002007-XXXXXXXXXXXXX011-Osc-RC", 0x2007, 0xFFF8, 0x0003, "Osc", "RC"},
        {"F01=002007-XXXXXXXXXXXXXXXX-Any-Keep all", 0x2007, 0xFFFF, 0x0000, "Any", "Keep all"},
        {"F02=300001-1xxx 0xxx xxxx xxxx-  Watchdog  -  On - 1:128  ", 0x300001, 0x77FF, 0x8000, "Watchdog",
         "On - 1:128"},
        {"F03=2007-0000000000000000-All-zero", 0x2007, 0x0000, 0x0000, "All", "zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ConfigField f;
        ASSERT_TRUE(f.addOption(c.line)) << f.errorText();
        EXPECT_EQ(f.fieldAddress(), c.address);
        EXPECT_EQ(f.keepMask(0), c.keep);
        EXPECT_EQ(f.setBits(0), c.set);
        EXPECT_EQ(f.caption(), c.caption);
        ASSERT_EQ(f.options().size(), 1u);
        EXPECT_EQ(f.options()[0], c.item);
        EXPECT_TRUE(f.hasOptions());
        EXPECT_EQ(f.errorCode(), 0);
    }
}

TEST(ConfigField, MalformedLinesAreRefusedAndLeaveTheFieldAsItWas) {
    const char* lines[] = {
        "F00 002007-XXXXXXXXXXXXX011-Osc-RC",    // no "="
        "F00=002007",                            // no "-" after the address
        "F00=00G007-XXXXXXXXXXXXX011-Osc-RC",    // address not hex
        "F00=002007-XXXXXXXXXXXX011-Osc-RC",     // 15-character pattern
        "F00=002007-XXXXXXXXXXXXXX011-Osc-RC",   // 17-character pattern
        "F00=002007-XXXXXXXXXXXXX011-Osc",       // no option text part
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        ConfigField f;
        ASSERT_TRUE(f.addOption("F00=002008-XXXXXXXXXXXXXX00-Old-first"));
        EXPECT_FALSE(f.addOption(line));
        EXPECT_EQ(f.errorCode(), ConfigField::kMalformed);
        EXPECT_EQ(f.errorText(), "TTableComboBox. Неправильное предоставление данных"_w);
        EXPECT_EQ(f.options().size(), 1u);
        EXPECT_EQ(f.fieldAddress(), 0x2008u);
        EXPECT_EQ(f.caption(), "Old");
    }
}

TEST(ConfigField, The256thOptionIsRefused) {
    ConfigField f;
    for (int k = 0; k < ConfigField::kMaxOptions; ++k)
        ASSERT_TRUE(f.addOption("F00=002007-XXXXXXXXXXXXXXXX-Osc-" + std::to_string(k)));
    EXPECT_FALSE(f.addOption("F00=002007-XXXXXXXXXXXXXXX1-Osc-last"));
    EXPECT_EQ(f.errorCode(), ConfigField::kLimitReached);
    EXPECT_EQ(f.errorText(), "TTableComboBox. Невозможно добавить индекс (достигнут максимум)"_w);
    EXPECT_EQ(f.options().size(), 255u);
    EXPECT_EQ(f.options().back(), "254");

    f.clearOptions();
    EXPECT_FALSE(f.hasOptions());
    EXPECT_EQ(f.selected(), -1);
}

TEST(ConfigField, ShowWordSelectsTheFirstMatchingOption) {
    ConfigField f;
    for (const char* line : {"F00=002007-XXXXXXXXXXXXX011-Osc-RC", "F00=002007-XXXXXXXXXXXXXX11-Osc-XT or RC",
                             "F00=002007-XXXXXXXXXXXXX000-Osc-LP", "F00=002007-XXXXXXXXXXXXXXXX-Osc-any"})
        ASSERT_TRUE(f.addOption(line));
    const struct {
        std::uint32_t address;
        std::uint16_t word;
        int selected;
    } cases[] = {
        {0x2007, 0x3FFB, 0},  // both RC and "XT or RC" match: the earlier wins
        {0x2007, 0x3FFF, 1},
        {0x2007, 0x3FF8, 2},
        {0x2007, 0x3FF9, 3},  // only the all-X option
        {0x2008, 0x3FF8, 3},  // another word: the selection stays
    };
    f.choose(1);
    for (const auto& c : cases) {
        f.showWord(c.address, c.word);
        EXPECT_EQ(f.selected(), c.selected) << std::hex << c.address << " " << c.word;
    }

    ConfigField strict;
    ASSERT_TRUE(strict.addOption("F01=002007-XXXXXXXXXXXXX011-Osc-RC"));
    strict.choose(0);
    strict.showWord(0x2007, 0x3FFF);
    EXPECT_EQ(strict.selected(), -1);
}

TEST(ConfigField, ApplyWritesOnlyTheFixedBitsOfItsOwnWord) {
    ConfigField f;
    ASSERT_TRUE(f.addOption("F00=002007-XXXXXXXXXXXXX011-Osc-RC"));
    ASSERT_TRUE(f.addOption("F00=002007-XXXXXXXXXXXXXXXX-Osc-any"));
    const struct {
        int chosen;
        std::uint32_t address;
        std::uint16_t before;
        std::uint16_t after;
    } cases[] = {
        {0, 0x2007, 0x3FFF, 0x3FFB},
        {0, 0x2007, 0x0000, 0x0003},
        {0, 0x2008, 0x3FFF, 0x3FFF},
        {1, 0x2007, 0x1234, 0x1234},
        {-1, 0x2007, 0x1234, 0x1234},
    };
    for (const auto& c : cases) {
        f.choose(c.chosen);
        std::uint16_t w = c.before;
        f.applyOption(c.address, w);
        EXPECT_EQ(w, c.after) << c.chosen << " " << std::hex << c.address;
    }
}

}  // namespace
