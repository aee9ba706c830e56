#include "config/protection.h"

#include <gtest/gtest.h>

#include "config/configgrid.h"
#include "text/cp1251.h"

namespace {

TEST(Protection, NamesOfTheProtectionFields) {
    for (const char* name : {"CP", "CPD", "CP0", "CP3", "CPB", "CPC", "CPDF", "CPSW", "CPU", "cp", " CP"})
        EXPECT_EQ(IsProtectionField(name), std::string(name) != " CP") << name;
    for (const char* name : {"CPUDIV", "WRT", "EBTR0", "PWRTE", "LVP", "C"}) EXPECT_FALSE(IsProtectionField(name)) << name;
}

// A 14-bit word at 2007h with a two-bit program protection that is all or
// nothing, data protection, write protection and a clock divider whose name
// starts like a protection field.
TEST(Protection, AnOptionProtectsWhenItFixesABitToZero) {
    const std::vector<std::string> lines = {
        std::string("F00=002007-XX11XXXXXXXXXXXX-CP-Выкл"_w), std::string("F00=002007-XX00XXXXXXXXXXXX-CP-Вкл"_w),
        "F01=002007-XXXX1XXXXXXXXXXX-CPD-OFF",   "F01=002007-XXXX0XXXXXXXXXXX-CPD-ON",
        "F02=002007-XXXXX1XXXXXXXXXX-WRT-OFF",   "F02=002007-XXXXX0XXXXXXXXXX-WRT-ON",
        "F03=002007-XXXXXX1XXXXXXXXX-CPUDIV-1",  "F03=002007-XXXXXX0XXXXXXXXX-CPUDIV-2",
    };
    const struct {
        std::uint16_t word;
        std::vector<std::pair<std::string, std::string>> protecting;  // UTF-8
    } cases[] = {
        {0x3FFF, {}},                                   // erased: nothing protects
        {0x0FFF, {{"CP", "Вкл"}}},                      // program protection
        {0x37FF, {{"CPD", "ON"}}},                      // data protection
        {0x07FF, {{"CP", "Вкл"}, {"CPD", "ON"}}},       // both, in field order
        {0x39FF, {}},                                   // write protection and the divider lock nothing
        {0x1FFF, {}},                                   // half the CP bits matches no option
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        ConfigGrid grid;
        ASSERT_TRUE(grid.setUp(0x2007, 1, lines, 0x3FFF));
        grid.editWord(0, c.word);
        std::vector<std::pair<std::string, std::string>> found;
        for (const ProtectionChoice& p : ProtectingOptions(grid))
            found.emplace_back(cp1251::toUtf8(p.field), cp1251::toUtf8(p.option));
        EXPECT_EQ(found, c.protecting);
    }
}

}  // namespace
