#include <gtest/gtest.h>

#include "production/serialstamp.h"
#include "session/chipsession.h"
#include "testchip.h"

namespace {
ChipRecord withProgMask(std::uint16_t mask) {
    ChipRecord chip = midRangeChip(0x800, 0x100);
    chip.ProgMask = mask;
    return chip;
}

struct WordsCase {
    const char* name;
    std::uint16_t progMask;
    SerialStamp stamp;
    std::uint64_t number;
    std::vector<std::uint16_t> words;
};

class SerialWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(SerialWordsTest, NumberBecomesTheWordsOfItsFormat) {
    const WordsCase& c = GetParam();
    const ChipRecord chip = withProgMask(c.progMask);
    ASSERT_EQ(serialStampError(chip, c.stamp), "");
    EXPECT_EQ(serialWords(chip, c.stamp, c.number), c.words);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SerialWordsTest,
    testing::Values(
        // retlw: most significant byte first, with the width's opcode
        WordsCase{"Baseline", 0x0FFF, {0x100, SerialFormat::kRetlw, 2}, 0x1234, {0x0812, 0x0834}},
        WordsCase{"MidRange", 0x3FFF, {0x7FC, SerialFormat::kRetlw, 4}, 0x00A1B2C3, {0x3400, 0x34A1, 0x34B2, 0x34C3}},
        WordsCase{"Pic18", 0xFFFF, {0x10, SerialFormat::kRetlw, 3}, 0x010203, {0x0C01, 0x0C02, 0x0C03}},
        // raw: low part first, as many bits per word as the area's mask
        WordsCase{"RawProgram14Bit", 0x3FFF, {0x20, SerialFormat::kRaw, 2}, 0x4001, {0x0001, 0x0001}},
        WordsCase{"RawData8Bit", 0x3FFF, {0x2100, SerialFormat::kRaw, 3}, 0x0A0B0C, {0x0C, 0x0B, 0x0A}}),
    [](const testing::TestParamInfo<WordsCase>& info) { return std::string(info.param.name); });

TEST(SerialStampTest, RefusesWhatTheChipCannotHold) {
    const ChipRecord chip = midRangeChip(0x800, 0x100);
    const struct {
        SerialStamp stamp;
        const char* says;
    } cases[] = {
        {{0x1000, SerialFormat::kRaw, 2}, "neither the program nor the data area"},
        {{0x2007, SerialFormat::kRaw, 1}, "neither the program nor the data area"},  // configuration
        {{0x7FE, SerialFormat::kRetlw, 4}, "run past the end of the program area"},
        {{0x21FF, SerialFormat::kRaw, 2}, "run past the end of the data area"},
        {{0x2100, SerialFormat::kRetlw, 2}, "retlw instructions go in the program area"},
        {{0x0, SerialFormat::kRaw, 0}, "1 to 8 words"},
    };
    for (const auto& c : cases)
        EXPECT_NE(serialStampError(chip, c.stamp).find(c.says), std::string::npos)
            << serialStampError(chip, c.stamp);
    EXPECT_NE(serialStampError(withProgMask(0x00FF), {0, SerialFormat::kRetlw, 2}).find("--serial-format raw"),
              std::string::npos);
}

TEST(SerialStampTest, LargestNumberFollowsTheWords) {
    const ChipRecord chip = midRangeChip(0x800, 0x100);
    EXPECT_EQ(largestSerial(chip, {0, SerialFormat::kRetlw, 2}), 0xFFFFu);
    EXPECT_EQ(largestSerial(chip, {0, SerialFormat::kRaw, 2}), (1u << 28) - 1);
    EXPECT_EQ(largestSerial(chip, {0x2100, SerialFormat::kRaw, 8}), UINT64_MAX);
}

TEST(SerialStampTest, StampChangesOnlyItsWordsOfTheImage) {
    ChipSession session;
    session.applyChip(midRangeChip(0x800, 0x100));
    ASSERT_TRUE(stampSerial(session, {0x10, SerialFormat::kRetlw, 2}, 0x0102));
    ASSERT_TRUE(stampSerial(session, {0x2101, SerialFormat::kRaw, 1}, 0x7F));
    const WordBuffer& prog = session.area(ChipSession::kProg).image();
    EXPECT_EQ(prog.data()[0x0F], 0x3FFF);
    EXPECT_EQ(prog.data()[0x10], 0x3401);
    EXPECT_EQ(prog.data()[0x11], 0x3402);
    EXPECT_EQ(prog.data()[0x12], 0x3FFF);
    EXPECT_EQ(session.area(ChipSession::kData).image().data()[1], 0x7F);
}
// The image's own word in the stamp's place is named, so the number does
// not silently replace code or data; a blank place names none.
TEST(SerialStampTest, NamesTheImagesOwnWordUnderTheStamp) {
    ChipSession session;
    session.applyChip(midRangeChip(0x800, 0x100));
    const SerialStamp stamp{0x10, SerialFormat::kRetlw, 4};
    EXPECT_EQ(imageWordUnderStamp(session, stamp), std::nullopt);
    ASSERT_TRUE(stampSerial(session, {0x12, SerialFormat::kRaw, 1}, 0x2805));
    const std::optional<StampedWord> word = imageWordUnderStamp(session, stamp);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->address, 0x12u);
    EXPECT_EQ(word->value, 0x2805);
    EXPECT_EQ(imageWordUnderStamp(session, {0x14, SerialFormat::kRetlw, 4}), std::nullopt);
}
}  // namespace
