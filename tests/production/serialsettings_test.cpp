// The serial stamp's texts as an operator writes them, checked by the one
// rule the command line and the window share.

#include <gtest/gtest.h>

#include "files/filesystem.h"
#include "production/serialsettings.h"
#include "scratchdir.h"
#include "session/chipsession.h"
#include "testchip.h"

namespace {
TEST(SerialSettings, StampTextsAreReadOrNamedForWhatIsWrong) {
    const ChipRecord chip = midRangeChip(0x800, 0x100);
    const struct {
        SerialStampText text;
        SerialProblem problem;
        SerialStamp stamp;  // when read
    } cases[] = {
        {{"7F0h", "", ""}, SerialProblem::kNone, {0x7F0, SerialFormat::kRetlw, 4}},
        {{"7f0", "raw", "2"}, SerialProblem::kNone, {0x7F0, SerialFormat::kRaw, 2}},
        {{"2100H", "raw", "8"}, SerialProblem::kNone, {0x2100, SerialFormat::kRaw, 8}},
        {{"", "", ""}, SerialProblem::kAddress, {}},
        {{"0x7F0", "", ""}, SerialProblem::kAddress, {}},
        {{"1000000h", "", ""}, SerialProblem::kAddress, {}},
        {{"7F0h", "RETLW", ""}, SerialProblem::kFormat, {}},
        {{"7F0h", "", "0"}, SerialProblem::kWords, {}},
        {{"7F0h", "", "9"}, SerialProblem::kWords, {}},
        {{"7F0h", "", "four"}, SerialProblem::kWords, {}},
        {{"7FEh", "", "4"}, SerialProblem::kUnsuited, {}},     // past the program's end
        {{"2100h", "retlw", "2"}, SerialProblem::kUnsuited, {}},  // retlw in the data area
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.address + " " + c.text.format + " " + c.text.words);
        SerialStamp stamp;
        const SerialCheck check = readSerialStamp(c.text, chip, stamp);
        EXPECT_EQ(check.problem, c.problem);
        if (c.problem == SerialProblem::kUnsuited) {
            EXPECT_FALSE(check.detail.empty());
        }
        if (c.problem != SerialProblem::kNone) continue;
        EXPECT_EQ(stamp.address, c.stamp.address);
        EXPECT_EQ(stamp.format, c.stamp.format);
        EXPECT_EQ(stamp.words, c.stamp.words);
        EXPECT_EQ(check.largest, largestSerial(chip, stamp));
    }
}

TEST(SerialSettings, NumbersAreDecimalOrHexWithATrailingH) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> number;
    } cases[] = {{"1000", 1000}, {"3E8h", 1000}, {"3e8H", 1000}, {"h", std::nullopt}, {"", std::nullopt},
                 {"-1", std::nullopt}, {"12a", std::nullopt}, {"18446744073709551615", UINT64_MAX}};
    for (const auto& c : cases) EXPECT_EQ(serialNumberText(c.text), c.number) << c.text;
}

TEST(SerialSettings, AStampOverTheImagesOwnWordIsNamed) {
    ChipSession session;
    ASSERT_TRUE(session.applyChip(midRangeChip(0x800, 0x100)).empty());
    const SerialStamp stamp{0x7F0, SerialFormat::kRetlw, 4};
    EXPECT_FALSE(checkStampPlace(session, stamp));
    ASSERT_TRUE(session.placeData("0007F21234").placed);
    const SerialCheck check = checkStampPlace(session, stamp);
    EXPECT_EQ(check.problem, SerialProblem::kImageWord);
    ASSERT_TRUE(check.word);
    EXPECT_EQ(check.word->address, 0x7F2u);
    EXPECT_EQ(check.word->value, 0x1234u);
}

TEST(SerialSettings, ACounterPastWhatTheWordsHoldIsRefused) {
    ScratchDir dir;
    ScratchDir::write(dir.file("serial.txt"), "70000\n");
    std::unique_ptr<SerialNumbers> numbers;
    const SerialCheck tooLarge = openSerialCounter(platformFileSystem(), dir.file("serial.txt"), std::nullopt, 65535, numbers);
    EXPECT_EQ(tooLarge.problem, SerialProblem::kTooLarge);
    EXPECT_EQ(tooLarge.detail, "70000");
    EXPECT_EQ(numbers, nullptr);

    const SerialCheck fits = openSerialCounter(platformFileSystem(), dir.file("serial.txt"), std::nullopt, 99999, numbers);
    EXPECT_FALSE(fits);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(numbers->nextUnused(), 70000u);
    numbers.reset();

    const SerialCheck unreadable =
        openSerialCounter(platformFileSystem(), dir.file("none/serial.txt"), 1, 99999, numbers);
    EXPECT_EQ(unreadable.problem, SerialProblem::kCounterFile);
    EXPECT_FALSE(unreadable.detail.empty());
}
}  // namespace
