// The check that keeps a damaged or hostile chip record from being set up:
// sizes and addresses that no area of a real chip has.

#include <gtest/gtest.h>

#include <functional>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chiprecord.h"
#include "text/cp1251.h"

namespace {

// The test data folder sits inside the source tree, so three steps up from it lead to the top,
// where the data folder with the chip files lies.
const std::string kRepo = std::string(BRISEL_TEST_DATA_DIR) + "/../../..";

TEST(ChipAreaCheck, EveryStarterAndImportedChipIsSane) {
    for (const char* file : {"/data/DataChip.cfg", "/data/imported/DataChip.cfg"}) {
        std::vector<ChipRecord> records;
        // A failed read ends the test here, since an empty list would let the loop below pass
        // without checking a record.
        ASSERT_TRUE(readChipRecords(platformFileSystem(), kRepo + file, records).ok());
        for (const ChipRecord& r : records) EXPECT_EQ(r.areaError(), "") << r.ChipName;
        // The default record must pass too, because RestoreState falls back on it when a stored
        // chip is refused.
        EXPECT_EQ(ChipRecord{}.areaError(), "");
    }
}

TEST(ChipAreaCheck, NamesTheAreaAndTheFault) {
    struct Case {
        const char* name;
        std::function<void(ChipRecord&)> edit;
        std::string area;   // empty: the record is sane
        std::string fault;
    };
    const std::string negative("имеет отрицательный размер."_w);
    const std::string tooLarge("больше 1000000h слов."_w);
    const std::string pastEnd("выходит за адрес FFFFFFh."_w);
    const std::string prog("Программная область"_w);
    // An area may end exactly at 1000000h: FFFFFFh + 1 passes, while FFFFF0h + 11h = 1000001h
    // fails. FFFFFFF0h + 20h would wrap to 10h in 32 bits and look valid, so the check must not be
    // fooled by the overflow. A size with the top bit set has to be reported as negative, not as
    // too large.
    const Case cases[] = {
        {"the whole address range", [](ChipRecord& c) { c.ProgStart = 0; c.ProgSize = 0x1000000; }, "", ""},
        {"the last word", [](ChipRecord& c) { c.IdStart = 0xFFFFFF; c.IdSize = 1; }, "", ""},
        {"absent areas are not checked", [](ChipRecord& c) { c.DataStart = 0xFFFFFFFF; c.CfgStart = 0xFFFFFFFF; }, "", ""},
        {"negative program size", [](ChipRecord& c) { c.ProgSize = 0x80000000; }, prog, negative},
        {"negative data size", [](ChipRecord& c) { c.DataSize = 0xFFFFFFFF; }, std::string("Область данных"_w), negative},
        {"more than 2^24 words", [](ChipRecord& c) { c.ProgSize = 0x1000001; }, prog, tooLarge},
        {"program past FFFFFFh", [](ChipRecord& c) { c.ProgStart = 0xFFFFF0; c.ProgSize = 0x11; }, prog, pastEnd},
        {"start beyond six digits", [](ChipRecord& c) { c.ProgStart = 0xFFFFFFFF; }, prog, pastEnd},
        {"identifier past the end", [](ChipRecord& c) { c.IdStart = 0xFFFFFE; c.IdSize = 4; },
         std::string("Область идентификатора"_w), pastEnd},
        {"signature past the end", [](ChipRecord& c) { c.SignStart = 0x1000000; c.SignSize = 1; },
         std::string("Область сигнатуры"_w), pastEnd},
        {"configuration past the end", [](ChipRecord& c) { c.CfgStart = 0xFFFFFFF0; c.CfgSize = 0x20; },
         std::string("Область конфигурации"_w), pastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits a fresh, sane record. Its program area is present already, so a case
        // that moves only ProgStart is still checked.
        ChipRecord chip;
        chip.ChipName = "PIC16F84A";
        chip.ProgSize = 0x400;
        chip.ProgMask = 0x3FFF;
        c.edit(chip);
        const std::string error = chip.areaError();
        if (c.area.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        // With a start position of 0, rfind can match only at the very beginning, so this tests
        // the prefix.
        EXPECT_EQ(error.rfind(std::string("Запись микросхемы \"PIC16F84A\" отклонена:\r"_w), 0), 0u) << error;
        EXPECT_NE(error.find("\r" + c.area + " ("), std::string::npos) << error;
        EXPECT_EQ(error.substr(error.size() - c.fault.size()), c.fault) << error;
    }
}

}  // namespace
