// Editor fields from header option groups: bits from the values, aliases
// left out, names from what the option names share, short captions within
// the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optionfield.h"
#include "text/cp1251.h"

namespace {

const std::string kOn("Вкл"_w);
const std::string kOff("Выкл"_w);

struct ExpectedField {
    std::string name;
    std::uint32_t address;
    std::vector<std::string> patterns;  // one per option, in order
    std::vector<std::string> texts;
};

struct Case {
    const char* title;
    HeaderRegister reg;
    RegisterPlace place;
    std::vector<ExpectedField> fields;
    std::size_t emptyGroups = 0;
    std::size_t aliasGroups = 0;
};

HeaderRegister grouped(const char* name, std::vector<std::vector<HeaderOption>> groups) {
    return {name, std::nullopt, std::move(groups), true};
}

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"aliases of a value are one option; the shared leading name is the field's",
         grouped("CONFIG", {{{"_FOSC_LP", 0x3FEC, "LP oscillator"},
                             {"_LP_OSC", 0x3FEC, "LP oscillator"},
                             {"_FOSC_INTOSCIO", 0x3FFC, "INTOSC"},
                             {"_FOSC_EXTRCCLK", 0x3FFF, "RC"}},
                            {{"_CPD_ON", 0x3EFF, "Data protected"},
                             {"DATA_CP_ON", 0x3EFF, "Data protected"},
                             {"_CPD_OFF", 0x3FFF, "Data open"}}}),
         {0x2007, 0, 0x3FFF},
         {{"FOSC", 0x2007, {"XXXXXXXXXXX0XX00", "XXXXXXXXXXX1XX00", "XXXXXXXXXXX1XX11"}, {"LP", "INTOSCIO", "EXTRCCLK"}},
          {"CPD", 0x2007, {"XXXXXXX0XXXXXXXX", "XXXXXXX1XXXXXXXX"}, {kOn, kOff}}}},
        {"16-bit values of an enhanced mid-range header keep to the 14 bits",
         grouped("CONFIG2", {{{"_DEBUG_ON", 0x2FFF, "Debugger on"}, {"_DEBUG_OFF", 0x3FFF, "Debugger off"}},
                             {{"_LVP_OFF", 0xDFFF, ""}, {"_LVP_ON", 0xFFFF, ""}}}),
         {0x8008, 0, 0x3FFF},
         {{"DEBUG", 0x8008, {"XXX0XXXXXXXXXXXX", "XXX1XXXXXXXXXXXX"}, {kOn, kOff}},
          {"LVP", 0x8008, {"XX0XXXXXXXXXXXXX", "XX1XXXXXXXXXXXXX"}, {kOff, kOn}}}},
        {"an odd PIC18 register is the high byte; the shared trailing name names the field",
         grouped("CONFIG1H", {{{"_LP_OSC", 0xF8, "LP"}, {"_LP_OSC_1H", 0xF8, "LP"}, {"_RCIO_OSC_1H", 0xFF, "RC RA6"}},
                              {{"_OSCS_ON_1H", 0xDF, "on"}, {"_OSCS_OFF_1H", 0xFF, "off"}}}),
         {0x180000, 8, 0x00FF},
         {{"OSC", 0x180000, {"XXXXX000XXXXXXXX", "XXXXX111XXXXXXXX"}, {"LP", "RCIO"}},
          {"OSCS", 0x180000, {"XX0XXXXXXXXXXXXX", "XX1XXXXXXXXXXXXX"}, {kOn, kOff}}}},
        {"PIC18C names number the byte at their end; that number names nothing",
         grouped("CONFIG1H", {{{"_LP_OSC_1", 0xF8, "LP"}, {"_RCIO_OSC_1", 0xFF, "RC RA6"}},
                              {{"_WDTPS_1", 0xF1, "1:1"}, {"_WDTPS_128", 0xFF, "1:128"}}}),
         {0x180000, 8, 0x00FF},
         {{"OSC", 0x180000, {"XXXXX000XXXXXXXX", "XXXXX111XXXXXXXX"}, {"LP", "RCIO"}},
          {"WDTPS", 0x180000, {"XXXX000XXXXXXXXX", "XXXX111XXXXXXXXX"}, {"1:1", "1:128"}}}},
        {"a group that sets no bit, and one that repeats another under other names, are left out",
         grouped("CONFIG", {{{"_OSC_IntRC", 0x0FFF, "The only option"}},
                            {{"_IOSCFS_4MHZ", 0x0FFE, "4 MHz"}, {"_IOSCFS_8MHZ", 0x0FFF, "8 MHz"}},
                            {{"_IOFSCS_4MHZ", 0x0FFE, "4 MHz"}, {"_IOFSCS_8MHZ", 0x0FFF, "8 MHz"}}}),
         {0x0FFF, 0, 0x0FFF},
         {{"IOSCFS", 0x0FFF, {"XXXXXXXXXXXXXXX0", "XXXXXXXXXXXXXXX1"}, {"4MHZ", "8MHZ"}}},
         1,
         1},
        {"an old header's run splits by the bits the options clear; defaults join by name",
         {"CONFIG", std::nullopt,
          {{{"_CPC_ON", 0x1E7F, ""},
            {"_CPC_OFF", 0x3FFF, ""},
            {"_PWRTE_ON", 0x3FF7, ""},
            {"_PWRTE_OFF", 0x3FFF, ""},
            {"_FOSC_HS", 0x3FFE, ""},
            {"_FOSC_RC", 0x3FFF, ""}}},
          false},
         {0x2007, 0, 0x3FFF},
         {{"CPC", 0x2007, {"XX0XXXX00XXXXXXX", "XX1XXXX11XXXXXXX"}, {kOn, kOff}},
          {"PWRTE", 0x2007, {"XXXXXXXXXXXX0XXX", "XXXXXXXXXXXX1XXX"}, {kOn, kOff}},
          {"FOSC", 0x2007, {"XXXXXXXXXXXXXXX0", "XXXXXXXXXXXXXXX1"}, {"HS", "RC"}}}},
        {"a section that runs several fields together is split by bits; a value missing from a field keeps it whole",
         grouped("CONFIG1", {{{"_CP_ON", 0x3FEF, ""},
                              {"_CP_OFF", 0x3FFF, ""},
                              {"_PWRTE_ON", 0x3FFF, ""},
                              {"_PWRTE_OFF", 0x3FF7, ""},
                              {"_LP_OSC", 0x3FFC, ""},
                              {"_HS_OSC", 0x3FFE, ""},
                              {"_RC_OSC", 0x3FFF, ""}},
                             {{"_SOSCSEL_LOW", 0x3FEF, ""}, {"_SOSCSEL_DIG", 0x3FF7, ""}, {"_SOSCSEL_HIGH", 0x3FFF, ""}}}),
         {0x2007, 0, 0x3FFF},
         {{"CP", 0x2007, {"XXXXXXXXXXX0XXXX", "XXXXXXXXXXX1XXXX"}, {kOn, kOff}},
          {"PWRTE", 0x2007, {"XXXXXXXXXXXX1XXX", "XXXXXXXXXXXX0XXX"}, {kOn, kOff}},
          {"OSC", 0x2007, {"XXXXXXXXXXXXXX00", "XXXXXXXXXXXXXX10", "XXXXXXXXXXXXXX11"}, {"LP", "HS", "RC"}},
          {"SOSCSEL", 0x2007, {"XXXXXXXXXXX01XXX", "XXXXXXXXXXX10XXX", "XXXXXXXXXXX11XXX"}, {"LOW", "DIG", "HIGH"}}}},
        {"long comments give way to the short names, off and on in the program's words",
         grouped("CONFIG4L",
                 {{{"_XINST_OFF_4L", 0xBF, "Instruction set extension and Indexed Addressing mode disabled"},
                   {"_XINST_ON_4L", 0xFF, "Instruction set extension and Indexed Addressing mode enabled"}}}),
         {0x180003, 0, 0x00FF},
         {{"XINST", 0x180003, {"XXXXXXXXX0XXXXXX", "XXXXXXXXX1XXXXXX"}, {kOff, kOn}}}},
        {"captions that coincide give way to the options' own names",
         grouped("CONFIG2", {{{"_BOREN_OFF", 0x3FCF, "BOR disabled"},
                              {"_BOREN_ON", 0x3FDF, "BOR enabled"},
                              {"_BOREN_EN", 0x3FFF, "BOR enabled, SBOREN ignored"}}}),
         {0x8008, 0, 0x3FFF},
         {{"BOREN", 0x8008, {"XXXXXXXXXX00XXXX", "XXXXXXXXXX01XXXX", "XXXXXXXXXX11XXXX"}, {"OFF", "ON", "EN"}}}},
        {"figures of the comment where the name lacks them",
         grouped("CONFIG1", {{{"_FOSC_ECL", 0x3FFD, "ECL, External Clock, Low Power Mode (0-0.5 MHz): on CLKIN"},
                              {"_FOSC_ECM", 0x3FFE, "ECM, External Clock, Medium Power Mode (0.5-4 MHz)"}},
                             {{"_WRT_HALF", 0x3FFD, "000h to 7FFh write protected, 800h to FFFh may be modified"},
                              {"_WRT_OFF", 0x3FFF, "Write protection off"}}}),
         {0x8007, 0, 0x3FFF},
         {{"FOSC", 0x8007, {"XXXXXXXXXXXXXX01", "XXXXXXXXXXXXXX10"}, {"ECL 0-0.5 MHz", "ECM 0.5-4 MHz"}},
          {"WRT", 0x8007, {"XXXXXXXXXXXXXX0X", "XXXXXXXXXXXXXX1X"}, {"HALF 000h-7FFh", kOff}}}},
    };
    return all;
}

TEST(OptionFieldTest, DerivesFieldsFromHeaderGroups) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.title);
        const DerivedFields derived = deriveOptionFields(c.reg, c.place);
        EXPECT_EQ(derived.emptyGroups, c.emptyGroups);
        EXPECT_EQ(derived.aliasGroups, c.aliasGroups);
        ASSERT_EQ(derived.fields.size(), c.fields.size());
        for (std::size_t f = 0; f < c.fields.size(); ++f) {
            const OptionField& field = derived.fields[f];
            const ExpectedField& want = c.fields[f];
            SCOPED_TRACE(want.name);
            EXPECT_EQ(field.name, want.name);
            EXPECT_EQ(field.address, want.address);
            ASSERT_EQ(field.options.size(), want.patterns.size());
            for (std::size_t k = 0; k < field.options.size(); ++k) {
                EXPECT_EQ(field.pattern(field.options[k]), want.patterns[k]);
                EXPECT_EQ(field.options[k].text, want.texts[k]);
                // The whole comment stays the option's description.
                EXPECT_FALSE(field.options[k].description.empty());
                EXPECT_LE(field.name.size() + field.options[k].text.size(), kNameAndTextLength);
            }
        }
    }
}

}  // namespace
