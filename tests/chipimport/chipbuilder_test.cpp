// Chip records from a device's header and linker script: the areas and
// programming type of each core family in the starter database's
// conventions, and the devices that do not fit a record.

#include <gtest/gtest.h>

#include <string>

#include "chipbuilder.h"
#include "text/cp1251.h"

namespace {

// A header of `registers` registers from `address` on, each with `fields`
// two-option fields, one per bit from bit 0 up; `ones` is a register with
// every bit set.
DeviceHeader headerWithOptions(const char* reg, std::optional<std::uint32_t> address, int fields, int registers = 1,
                               std::uint32_t ones = 0xFF) {
    // With several registers the names get a number, as in CONFIG0 and CONFIG1, and the addresses
    // run on by one. A single register keeps its plain name, which the skip test expects back as
    // the detail. Without a start address no register gets one.
    DeviceHeader header;
    for (int r = 0; r < registers; ++r) {
        HeaderRegister hr{std::string(reg) + (registers > 1 ? std::to_string(r) : ""),
                          address ? std::optional(*address + static_cast<std::uint32_t>(r)) : std::nullopt, {}, true};
        for (int f = 0; f < fields; ++f) {
            const std::string name = "_B" + std::to_string(f);
            // The "on" option clears the field's bit and "off" leaves all bits set. With ones =
            // 0x0FFF and f = 0 the pair is 0x0FFE and 0x0FFF. The modulo keeps the bit within the
            // low byte.
            const std::uint32_t cleared = ones & ~(1u << (f % 8));
            hr.groups.push_back({{name + "_ON", cleared, "on"}, {name + "_OFF", ones, "off"}});
        }
        header.registers.push_back(std::move(hr));
    }
    return header;
}

TEST(ChipBuilderTest, AreasFollowTheStarterConventionsPerFamily) {
    struct Case {
        const char* device;
        const char* script;
        std::optional<std::uint32_t> configAddress;
        std::uint32_t ones;
        std::uint8_t progType;
        std::uint32_t progSize, dataStart, dataSize;
        std::uint16_t wide, dataMask;
        std::uint32_t idStart;
        std::uint8_t idSize;
        std::uint32_t signStart;
        std::uint8_t signSize;
        std::uint32_t cfgStart;
        std::uint8_t cfgSize;
        std::string_view firstLine;  // Windows-1251
    };
    // The scripts give inclusive ranges, so a size is END - START + 1. Two pages, 0 to 7FFh and
    // 800h to FFFh, join into 0x1000 words. An area that the script lacks, such as the EEPROM and
    // device ID of 12f508, is expected with start, size and mask all 0.
    const Case cases[] = {
        {"12f508",
         "CODEPAGE NAME=page START=0x0 END=0x1FF\n"
         "CODEPAGE NAME=.idlocs START=0x200 END=0x203 PROTECTED\n"
         "CODEPAGE NAME=.config START=0xFFF END=0xFFF PROTECTED\n",
         0xFFF, 0x0FFF, 0x01, 0x200, 0, 0, 0x0FFF, 0, 0x200, 4, 0, 0, 0xFFF, 1, "F00=000FFF-XXXXXXXXXXXXXXX0-B0-Вкл"_w},
        // The calibration word at the top of program memory belongs to it;
        // the one beside the configuration word does not.
        {"16f690",
         "CODEPAGE NAME=page START=0x0 END=0x3FE\n"
         "CODEPAGE NAME=.oscval START=0x3FF END=0x3FF PROTECTED\n"
         "CODEPAGE NAME=.idlocs START=0x2000 END=0x2003 PROTECTED\n"
         "CODEPAGE NAME=.device_id START=0x2006 END=0x2006 PROTECTED\n"
         "CODEPAGE NAME=.config START=0x2007 END=0x2007 PROTECTED\n"
         "CODEPAGE NAME=.calib START=0x2008 END=0x2008 PROTECTED\n"
         "CODEPAGE NAME=eedata START=0x2100 END=0x21FF PROTECTED\n",
         0x2007, 0x3FFF, 0x02, 0x400, 0x2100, 0x100, 0x3FFF, 0x00FF, 0x2000, 4, 0x2006, 1, 0x2007, 1,
         "F00=002007-XXXXXXXXXXXXXXX0-B0-Вкл"_w},
        {"16f1827",
         "CODEPAGE NAME=page0 START=0x0 END=0x7FF\n"
         "CODEPAGE NAME=page1 START=0x800 END=0xFFF\n"
         "CODEPAGE NAME=.idlocs START=0x8000 END=0x8003 PROTECTED\n"
         "CODEPAGE NAME=.devid START=0x8006 END=0x8006 PROTECTED\n"
         "CODEPAGE NAME=.config START=0x8007 END=0x8008 PROTECTED\n"
         "CODEPAGE NAME=eedata START=0xF000 END=0xF0FF PROTECTED\n",
         0x8008, 0xFFFF, 0x03, 0x1000, 0xF000, 0x100, 0x3FFF, 0x00FF, 0x8000, 4, 0x8006, 1, 0x8007, 2,
         "F00=008008-XXXXXXXXXXXXXXX0-B0-Вкл"_w},
        // Byte addresses become words of two bytes, the odd byte high.
        {"18f452",
         "CODEPAGE NAME=page START=0x0 END=0x7FFF\n"
         "CODEPAGE NAME=idlocs START=0x200000 END=0x200007 PROTECTED\n"
         "CODEPAGE NAME=config START=0x300000 END=0x30000D PROTECTED\n"
         "CODEPAGE NAME=devid START=0x3FFFFE END=0x3FFFFF PROTECTED\n"
         "CODEPAGE NAME=eedata START=0xF00000 END=0xF000FF PROTECTED\n",
         0x300003, 0xFF, 0x04, 0x4000, 0x780000, 0x80, 0xFFFF, 0xFFFF, 0x100000, 4, 0x1FFFFF, 1, 0x180000, 7,
         "F00=180001-XXXXXXX0XXXXXXXX-B0-Вкл"_w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Two fields of two options each are built, enough to check the first line, the field
        // numbering and the end of the lines. For 18f452 the register is at byte 0x300003, which
        // is word 0x180001 with the odd byte high, so its bit 0 appears as bit 8 in the pattern.
        const ChipBuild build = buildChip(c.device, headerWithOptions("CONFIG", c.configAddress, 2, 1, c.ones),
                                          LinkerScript::parse(c.script));
        ASSERT_TRUE(build.record.has_value()) << static_cast<int>(build.reason);
        const ChipRecord& r = *build.record;
        EXPECT_EQ(r.ProgType, c.progType);
        EXPECT_EQ(r.ProgStart, 0u);
        EXPECT_EQ(r.ProgSize, c.progSize);
        EXPECT_EQ(r.ProgMask, c.wide);
        EXPECT_EQ(r.DataStart, c.dataStart);
        EXPECT_EQ(r.DataSize, c.dataSize);
        EXPECT_EQ(r.DataMask, c.dataMask);
        EXPECT_EQ(r.IdStart, c.idStart);
        EXPECT_EQ(r.IdSize, c.idSize);
        // An absent area must have mask 0 as well, not the program word's mask.
        EXPECT_EQ(r.IdMask, c.idSize ? c.wide : 0);
        EXPECT_EQ(r.SignStart, c.signStart);
        EXPECT_EQ(r.SignSize, c.signSize);
        EXPECT_EQ(r.SignMask, c.signSize ? c.wide : 0);
        EXPECT_EQ(r.CfgStart, c.cfgStart);
        EXPECT_EQ(r.CfgSize, c.cfgSize);
        EXPECT_EQ(r.CfgMask, c.wide);
        EXPECT_EQ(r.EditorLines[0], c.firstLine);
        EXPECT_EQ(r.EditorLines[3].substr(0, 4), "F01=");
        EXPECT_TRUE(r.EditorLines[4].empty());
        EXPECT_EQ(r.FunNames[0], "Стирание"_w);
    }
}

TEST(ChipBuilderTest, DevicesThatDoNotFitARecordAreSkippedWithTheirReason) {
    // One script serves all the cases, so the device name and the header alone decide the reason.
    // Its configuration range ends at 30000Dh, which leaves a register at 300010h without a place.
    const LinkerScript pic18 = LinkerScript::parse(
        "CODEPAGE NAME=page START=0x0 END=0x7FFF\n"
        "CODEPAGE NAME=config START=0x300000 END=0x30000D PROTECTED\n");
    DeviceHeader setBits = headerWithOptions("CONFIG1L", 0x300000, 2);
    setBits.setBitsForm = true;
    // One field of 101 values: few fields, too many lines.
    DeviceHeader wideField = headerWithOptions("CONFIG1L", 0x300000, 0);
    // The header was made with no fields, so its register has no groups yet. One group is added
    // and filled with the values 0 to 100, which makes 101 options against 100 lines.
    wideField.registers[0].groups.emplace_back();
    for (std::uint32_t v = 0; v <= 100; ++v) wideField.registers[0].groups[0].push_back({"_WDTPS_" + std::to_string(v), v, ""});
    struct Case {
        const char* device;
        DeviceHeader header;
        SkipReason reason;
        const char* detail;
    };
    // Some cases break more than one rule, and the expected reason fixes which comes first. Seven
    // registers of 8 fields make 56 fields but also 112 lines, and the field count is what gets
    // reported.
    const Case cases[] = {
        {"17c42", headerWithOptions("CONFIG", 0xFE00, 2), SkipReason::kPic17, ""},
        {"18f24j10", DeviceHeader{}, SkipReason::kNoOptions, ""},
        {"ps500", setBits, SkipReason::kSetBitsForm, ""},
        {"18c242", headerWithOptions("CONFIG1L", 0x300010, 2), SkipReason::kRegisterUnplaced, "CONFIG1L"},
        {"18f8722", headerWithOptions("CONFIG", 0x300000, 8, 7), SkipReason::kTooManyFields, "56 fields"},
        {"18f4550", wideField, SkipReason::kTooManyLines, "101 options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const ChipBuild build = buildChip(c.device, c.header, pic18);
        EXPECT_FALSE(build.record.has_value());
        EXPECT_EQ(build.reason, c.reason);
        EXPECT_EQ(build.detail, c.detail);
    }
    // Exactly at the limits a chip still fits: 50 fields of 2 options.
    const ChipBuild full = buildChip("18f452", headerWithOptions("CONFIG", 0x300000, 5, 10), pic18);
    ASSERT_TRUE(full.record.has_value());
    EXPECT_FALSE(full.record->EditorLines[99].empty());
    EXPECT_EQ(full.record->EditorLines[99].substr(0, 4), "F31=");
}

TEST(ChipBuilderTest, NamesAndGroupsComeFromTheDeviceName) {
    struct Case {
        const char* device;
        const char* chip;
        const char* group;
    };
    // A device name that starts with digits gets the PIC prefix, and its group is PIC with the
    // first two digits. A name that starts with letters is only put in upper case, and its group
    // is the letters before the first digit.
    const Case cases[] = {
        {"16f628a", "PIC16F628A", "PIC16"},
        {"10f200", "PIC10F200", "PIC10"},
        {"18lf46k22", "PIC18LF46K22", "PIC18"},
        {"mcv08a", "MCV08A", "MCV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chipNameOf(c.device), c.chip);
        EXPECT_EQ(groupNameOf(c.device), c.group);
    }
}

}  // namespace
