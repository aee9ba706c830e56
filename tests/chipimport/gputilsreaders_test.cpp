// The readers of gputils' linker scripts and processor headers, on the
// forms those files take across the device families.

#include <gtest/gtest.h>

#include "deviceheader.h"
#include "linkerscript.h"

namespace {

// No symbol is defined, so the #ELSE branch gives page1 its end of FFF. The inner #ELSE under
// _CRUNTIME must not count, because the block around it is already skipped. Data banks and
// commented lines give no page, and the CR line ends must not stick to the values.
TEST(LinkerScriptTest, ReadsCodePagesAsAPlainLinkSeesThem) {
    const LinkerScript script = LinkerScript::parse(
        "// File: 16f1458_g.lkr\r\n"
        "LIBPATH .\r\n"
        "#DEFINE _CODEEND _DEBUGCODESTART - 1\r\n"
        "CODEPAGE   NAME=page0      START=0x0               END=0x7FF\r\n"
        "#IFDEF _DEBUGCODESTART\r\n"
        "  CODEPAGE   NAME=page1      START=0x800             END=_CODEEND\r\n"
        "  CODEPAGE   NAME=debug      START=_DEBUGCODESTART   END=_CEND        PROTECTED\r\n"
        "#ELSE\r\n"
        "  CODEPAGE   NAME=page1      START=0x800             END=0xFFF\r\n"
        "#FI\r\n"
        "#IFDEF _CRUNTIME\r\n"
        "  #IFDEF _EXTENDEDMODE\r\n"
        "    CODEPAGE NAME=wrong START=0x0 END=0x1\r\n"
        "  #ELSE\r\n"
        "    CODEPAGE NAME=wrong START=0x0 END=0x1\r\n"
        "  #FI\r\n"
        "#FI\r\n"
        "CODEPAGE   NAME=.idlocs    START=0x8000            END=0x8003         PROTECTED // ID\r\n"
        "CODEPAGE   NAME=.Config    START=32775             END=0x8008         PROTECTED\r\n"
        "DATABANK   NAME=sfr0       START=0x0               END=0x1F           PROTECTED\r\n"
        "// CODEPAGE NAME=commented START=0x0 END=0x1\r\n");
    struct Expected {
        const char* name;
        std::uint32_t start, end;
        bool isProtected;
    };
    // Names come out in lower case without their leading dot, and numbers may be decimal: 32775 is
    // 8007 hex. The order is that of the script.
    const Expected expected[] = {
        {"page0", 0x0, 0x7FF, false},
        {"page1", 0x800, 0xFFF, false},
        {"idlocs", 0x8000, 0x8003, true},
        {"config", 0x8007, 0x8008, true},
    };
    // Must stop the test on a mismatch, since the loop indexes both lists by the same k.
    ASSERT_EQ(script.pages.size(), std::size(expected));
    for (std::size_t k = 0; k < std::size(expected); ++k) {
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(script.pages[k].name, expected[k].name);
        EXPECT_EQ(script.pages[k].start, expected[k].start);
        EXPECT_EQ(script.pages[k].end, expected[k].end);
        EXPECT_EQ(script.pages[k].isProtected, expected[k].isProtected);
    }
    // find takes a list of accepted names and returns an optional; it is empty here for the data
    // page because the script has no such page.
    EXPECT_EQ(script.find(kConfigPageNames)->start, 0x8007u);
    EXPECT_FALSE(script.find(kDataPageNames).has_value());
}

// The input mixes what must be read with what must be passed over: an equate before the banner,
// and the DEVID and IDLOC equates after the last options section. Each options section opens a
// register, and its equates become that register's options.
TEST(DeviceHeaderTest, SectionsAndBlankLinesGroupTheOptions) {
    const DeviceHeader header = DeviceHeader::parse(
        "_CONFIG1H EQU H'9999'\n"  // before the banner: a register of the SFR part, not configuration
        ";       Configuration Bits\n"
        ";   NAME            Address\n"
        ";   CONFIG1L        300000h\n"
        ";   CONFIG1H        300001h\n"
        "_CONFIG0        EQU  H'300000'\n"
        "_CONFIG2        EQU  H'300002'\n"
        ";----- CONFIG1L Options ------------------------------\n"
        "_CP_ON_0             EQU  H'00'    ; All of program memory code protected\n"
        "_CP_OFF_0            EQU  H'FF'\n"
        ";----- CONFIG1H Options ------------------------------\n"
        "_LP_OSC_1H           EQU  H'F8'    ; LP oscillator\n"
        "_XT_OSC_1H           EQU  H'F9'    ; XT oscillator  \n"
        "\n"
        "_OSCS_ON_1H          EQU  H'DF'    ; switching enabled\n"
        ";;;; Begin: Added in gputils\n"
        "_DEBUG_ON_1H         EQU  H'7F'    ; debugger\n"
        ";----- CONFIG2 Options ------------------------------\n"
        "_BOR_OFF             EQU  H'FD'\n"
        ";----- DEVID Equates --------------------------------\n"
        "_DEVID1          EQU  H'3FFFFE'\n"
        "_IDLOC0          EQU  H'200000'\n");
    // CONFIG1L, CONFIG1H and CONFIG2, in the order of their sections. The equates that only give
    // addresses add no register of their own.
    ASSERT_EQ(header.registers.size(), 3u);
    const HeaderRegister& low = header.registers[0];
    EXPECT_EQ(low.name, "CONFIG1L");
    EXPECT_EQ(low.address, 0x300000u);  // from the banner's table, not from _CONFIG0
    ASSERT_EQ(low.groups.size(), 1u);
    EXPECT_EQ(low.groups[0][0].comment, "All of program memory code protected");
    // An equate without a comment gives an empty string.
    EXPECT_EQ(low.groups[0][1].comment, "");

    const HeaderRegister& high = header.registers[1];
    EXPECT_EQ(high.address, 0x300001u);
    // Two things split this section: the blank line before _OSCS_ON_1H and the comment line before
    // _DEBUG_ON_1H. That leaves LP and XT together and the other two options alone.
    ASSERT_EQ(high.groups.size(), 3u);
    EXPECT_EQ(high.groups[0].size(), 2u);
    EXPECT_EQ(high.groups[0][1].name, "_XT_OSC_1H");
    EXPECT_EQ(high.groups[0][1].value, 0xF9u);
    // The blanks after the text in the header are trimmed.
    EXPECT_EQ(high.groups[0][1].comment, "XT oscillator");
    EXPECT_EQ(high.groups[2][0].name, "_DEBUG_ON_1H");
    EXPECT_TRUE(high.grouped);

    EXPECT_EQ(header.registers[2].address, 0x300002u);  // no table entry: the _CONFIG2 equate
    // The values here clear bits in an otherwise set byte, such as FD for _BOR_OFF, which is the
    // usual form.
    EXPECT_FALSE(header.setBitsForm);
}

// Without options sections the equates after the banner go into one register with a default name.
// The blank line between _CPC_OFF and _PWRTE_ON does not split them here, unlike in a header with
// sections.
TEST(DeviceHeaderTest, AnOldHeaderGivesOneUngroupedRun) {
    const DeviceHeader header = DeviceHeader::parse(
        ";       Configuration Bits\n"
        ";==========================================\n"
        "\n"
        "_CPC_ON                      EQU     H'1E7F'\n"
        "_CPC_OFF                     EQU     H'3FFF'\n"
        "\n"
        "_PWRTE_ON                    EQU     H'3FF7'\n"
        "_IDLOC0                      EQU     H'2000'\n"
        "        LIST\n");
    ASSERT_EQ(header.registers.size(), 1u);
    const HeaderRegister& reg = header.registers[0];
    EXPECT_EQ(reg.name, "CONFIG");
    // The header names no address, so a user of the register must supply one; the imported
    // database test falls back on the record's CfgStart.
    EXPECT_FALSE(reg.address.has_value());
    EXPECT_FALSE(reg.grouped);
    ASSERT_EQ(reg.groups.size(), 1u);
    // The two _CPC options and _PWRTE_ON; _IDLOC0 is an address and must not be counted as an
    // option.
    EXPECT_EQ(reg.groups[0].size(), 3u);
}

// Two headers whose options cannot be used as masks: one has none as equates, the other gives the
// bits to set.
TEST(DeviceHeaderTest, HeadersWithoutBitValuesOrWithBitsToSetAreTold) {
    // PIC18 J series: the settings appear only as comments for the CONFIG directive.
    const DeviceHeader jSeries = DeviceHeader::parse(
        ";   Oscillator Selection bits:\n"
        ";     FOSC = HS            HS oscillator\n"
        "_DEVID1          EQU  H'3FFFFE'\n");
    // Comment lines never become options, and _DEVID1 is no configuration register, so nothing is
    // left.
    EXPECT_TRUE(jSeries.registers.empty());

    const DeviceHeader setBits = DeviceHeader::parse(
        ";   Configuration Bits\n"
        "_CONFIG2H       EQU    H'300003'\n"
        ";Configuration Byte 2H Options\n"
        "_WDT_ON_2H        EQU  H'01' ; Watch Dog Timer enabled\n");
    // Here 01 names the one bit that turns the timer on. Read as a mask like those above, it would
    // clear the other seven bits of the byte, so the flag must be looked at before the values are
    // used.
    EXPECT_TRUE(setBits.setBitsForm);
}

}  // namespace
