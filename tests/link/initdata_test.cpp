/*
 * Checks the hex string BuildInitData makes from a chip record: a fixed part of 35 bytes
 * describing the memory areas, then a parameter code for each note up to the first empty one.
 */
#include "link/initdata.h"

#include <gtest/gtest.h>

#include "chipdb/chiprecord.h"
#include "testchip.h"

namespace {

ChipRecord pic16f877a() { return midRangeChip(0x2000, 0x100); }

TEST(InitData, FieldsInRecordOrderPaddedToTheirWidths) {
    const std::string expected =
        "02"
        "000000" "002000" "3FFF"
        "002100" "000100" "00FF"
        "002000" "04" "3FFF"
        "002006" "01" "3FFF"
        "002007" "01" "3FFF";
    const std::string data = BuildInitData(pic16f877a());
    EXPECT_EQ(data, expected);
    EXPECT_EQ(data.size(), 2u * 35);
}

TEST(InitData, ParameterCodesUpToTheFirstEmptyNote) {
    ChipRecord chip = pic16f877a();
    const struct {
        const char* name;
        int notes;      // parameters 0..notes-1 have a note
        int skipped;    // one more code after a gap, never sent
        std::string tail;
    } cases[] = {
        {"none", 0, 0, ""},
        {"two", 2, 0, "A0A1"},
        {"gap stops the list", 2, 4, "A0A1"},
        {"all sixteen", 16, 0, "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF"},
    };
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < ChipRecord::kParamCount; ++k) {
            // All cases share one chip, so every code and note is set anew; this also clears the
            // note a previous case placed after its gap.
            chip.ParamCodes[k] = static_cast<std::uint8_t>(0xA0 + k);
            chip.ParamNotes[k] = static_cast<int>(k) < c.notes ? "note" : "";
        }
        if (c.skipped != 0) chip.ParamNotes[static_cast<std::size_t>(c.skipped)] = "after the gap";
        // The fixed 35 bytes take 70 digits, so what remains is the codes alone. With notes 0, 1
        // and 4 the list stops at the empty note 2 and gives "A0A1".
        EXPECT_EQ(BuildInitData(chip).substr(70), c.tail) << c.name;
    }
}

}  // namespace
