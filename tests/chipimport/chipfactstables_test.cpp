// The facts tables as the importer reads them: the columns, the faults it
// names by line, and the facts a chip gets from them.

#include "chipfactstables.h"

#include <gtest/gtest.h>

#include "testchip.h"

namespace {
// The four rows cover the forms an ID row can take: an ID with no sharer, an ID with one, no ID at
// all ("-" in the ID and mask columns), and an ID nobody knows ("?").
const char* const kIds =
    "# CHIP GROUP DEVICE_ID MASK SHARES_WITH DOCUMENT CONFIRMED_BY\n"
    "PIC12F675  PIC12 0FC0 3FE0 -          DS41191 a,b\n"
    "PIC18F452  PIC18 0420 FFE0 PIC18F4539 DS39576 a,b\n"
    "PIC12F508  PIC12 -    -    -          DS41227 gputils\n"
    "PIC16F999  PIC16 ?    -    -          -       -\n";
// Calibration rows are counted per chip, so PIC12F675 may appear twice, while a second device ID
// row for one chip is a fault. The address column takes one hex word or an inclusive range.
const char* const kCalibration =
    "PIC12F675 03FF retlw 3FFF yes - DS41191 a,b\n"
    "PIC12F675 2007 bits  3000 yes - DS41191 a\n"
    "PIC12F508 01FF movlw 0FFF yes 0204 DS41227 a\n"
    "PIC14000  0FC0-0FFF word 3FFF yes - ? a\n";
}  // namespace

TEST(ChipFactsTables, ReadsBothTables) {
    const ChipFactsTables tables = ChipFactsTables::parse(kIds, kCalibration);
    ASSERT_EQ(tables.error, "");
    ASSERT_EQ(tables.deviceIds.size(), 4u);
    const DeviceIdRow& pic18 = tables.deviceIds.at("PIC18F452");
    EXPECT_EQ(pic18.id, std::uint16_t{0x0420});
    EXPECT_EQ(pic18.mask, 0xFFE0);
    EXPECT_EQ(pic18.sharesWith, std::vector<std::string>{"PIC18F4539"});
    EXPECT_EQ(pic18.confirmedBy, (std::vector<std::string>{"a", "b"}));
    // A "-" still makes a row, only without an ID; a "?" is told apart from it by the unknown
    // flag.
    EXPECT_FALSE(tables.deviceIds.at("PIC12F508").id);
    EXPECT_TRUE(tables.deviceIds.at("PIC16F999").unknown);
    ASSERT_EQ(tables.calibration.count("PIC12F675"), 2u);
    EXPECT_EQ(tables.calibration.find("PIC12F508")->second.backup, std::uint32_t{0x204});
    // Both ends of the range count: 0FFF - 0FC0 + 1 = 40 hex words.
    EXPECT_EQ(tables.calibration.find("PIC14000")->second.words, 0x40u);

    ChipRecord pic12 = midRangeChip(0x400, 0x80);
    pic12.ChipName = "PIC12F675";
    const ChipFacts facts = tables.factsFor(pic12);
    EXPECT_EQ(facts.deviceId, std::uint16_t{0x0FC0});
    EXPECT_EQ(facts.deviceIdMask, 0x3FE0);
    EXPECT_EQ(facts.calibrationWord, std::uint32_t{0x3FF});
    // The chip's two rows feed different facts: the retlw row gives the calibration word, the bits
    // row the factory bits' word and mask.
    EXPECT_EQ(facts.factoryBitsWord, std::uint32_t{0x2007});
    EXPECT_EQ(facts.factoryBitsMask, 0x3000);
    // Only the name changes, so the empty result shows that factsFor finds rows by ChipName.
    pic12.ChipName = "PIC12F629";
    EXPECT_TRUE(tables.factsFor(pic12).empty());
}

TEST(ChipFactsTables, NamesTheLineOfAFault) {
    const struct {
        const char* ids;
        const char* calibration;
        const char* fault;
    } cases[] = {
        {"PIC1 G 0FC0 3FE0 - S\n", "", "deviceids.txt:1: 6 columns, not 7"},
        {"# c\nPIC1 G 0FCX 3FE0 - S a\n", "", "deviceids.txt:2: device ID and mask must be hex words"},
        {"PIC1 G 0FC1 3FE0 - S a\n", "", "deviceids.txt:1: device ID 0FC1 has bits outside its mask 3FE0"},
        {"PIC1 G - - - S a\nPIC1 G - - - S a\n", "", "deviceids.txt:2: PIC1 listed twice"},
        {"", "PIC1 03FF call 3FFF yes - S a\n", "calibration.txt:1: kind must be retlw, movlw, word or bits, not call"},
        {"", "PIC1 03FF retlw 3FFF maybe - S a\n", "calibration.txt:1: ERASE_CLEARS must be yes or no"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(ChipFactsTables::parse(c.ids, c.calibration).error, c.fault);
    }
}
