// The chip session: which models a chip sets up, what a refused record or a
// failing model leaves behind, and the order a run of words is offered to
// the areas.

#include "session/chipsession.h"

#include <gtest/gtest.h>

#include "chipdb/chipdbconvert.h"
#include "config/protection.h"
#include "testchip.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

TEST(ChipSession, ApplyingAChipSetsUpItsAreasAlone) {
    ChipSession session;
    ChipRecord chip = midRangeChip(100, 0);
    chip.EditorLines[0] = "F00=002007-XXXXXXXXXXXXXX00-FOSC-LP";
    ASSERT_TRUE(session.applyChip(chip).empty());
    EXPECT_EQ(session.chip(), chip);
    const auto areas = session.presentAreas();
    EXPECT_EQ(areas[ChipSession::kProg], &session.area(ChipSession::kProg));
    EXPECT_EQ(areas[ChipSession::kData], nullptr);
    EXPECT_EQ(session.area(ChipSession::kProg).count(), 100);
    EXPECT_EQ(session.area(ChipSession::kProg).image().data()[99], 0x3FFF);
    EXPECT_EQ(session.area(ChipSession::kSign).start(), 0x2006);
    ASSERT_NE(session.presentConfig(), nullptr);
    EXPECT_EQ(session.config().usedBits(0), 0x0003);
}

TEST(ChipSession, ARecordWhoseAreasCannotExistLeavesTheSessionAsItWas) {
    ChipSession session;
    const ChipRecord before = midRangeChip(100, 16);
    ASSERT_TRUE(session.applyChip(before).empty());
    ChipRecord hostile = before;
    hostile.ProgSize = 0x80000000;
    const std::vector<std::string> errors = session.applyChip(hostile);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], hostile.areaError());
    EXPECT_EQ(session.chip(), before);
    EXPECT_EQ(session.area(ChipSession::kProg).count(), 100);
}

TEST(ChipSession, AFailingModelSaysWhyAndTheOthersAreStillSetUp) {
    ChipSession session;
    ChipRecord chip = midRangeChip(64, 16);
    chip.EditorLines[0] = "not an editor line";
    const std::vector<std::string> errors = session.applyChip(chip);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], session.config().errorText());
    EXPECT_EQ(session.area(ChipSession::kProg).count(), 64);
    EXPECT_EQ(session.area(ChipSession::kId).count(), 4);
}

TEST(ChipSession, WordsGoToTheFirstAreaThatTakesThemWhole) {
    ChipSession session;
    ASSERT_TRUE(session.applyChip(midRangeChip(16, 16)).empty());
    const struct {
        const char* text;
        bool placed;
    } cases[] = {
        {"00000012341235", true},  // program
        {"00210300AB", true},      // data
        {"0020070123", true},      // configuration
        {"0000100001", false},     // just past the program area: nobody's
        {"00000F11112222", false}, // the program's last word and one beyond
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ChipSession::PlaceResult result = session.placeData(c.text);
        EXPECT_EQ(result.placed, c.placed);
        EXPECT_TRUE(result.error.empty());
    }
    EXPECT_EQ(session.area(ChipSession::kProg).image().data()[1], 0x1235);
    EXPECT_EQ(session.area(ChipSession::kData).image().data()[3], 0xAB);
    EXPECT_EQ(session.config().word(0), 0x0123);
    // An area keeps the part of a run it takes.
    EXPECT_EQ(session.area(ChipSession::kProg).image().data()[15], 0x1111);
}

// Every word that no area took counts, wherever it stands in the run; a
// run that an area and the configuration grid share between them loses
// nothing.
TEST(ChipSession, PlacingCountsTheWordsNoAreaTook) {
    ChipRecord chip = midRangeChip(16, 16);
    // Configuration words right after the identifier, as some chips have them.
    chip.CfgStart = 0x2004;
    chip.CfgSize = 2;
    chip.SignStart = 0x2010;
    const struct {
        const char* text;
        bool placed;
        std::uint32_t lost;
        std::uint32_t first;
    } cases[] = {
        {"00000012341235", true, 0, 0},
        {"0000100001", false, 1, 0x10},
        {"00000F111122223333", false, 2, 0x10},
        {"0020020001000200030004", true, 0, 0},        // identifier, then the grid
        {"00200200010002000300040005", false, 1, 0x2006},
        {"0020FF00010002", false, 2, 0x20FF},         // the data area holds none of a run it does not start
        {"00200500AA", true, 0, 0},                    // the grid alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ChipSession session;
        ASSERT_TRUE(session.applyChip(chip).empty());
        const ChipSession::PlaceResult result = session.placeData(c.text);
        EXPECT_TRUE(result.error.empty());
        EXPECT_EQ(result.placed, c.placed);
        EXPECT_EQ(result.lostWords, c.lost);
        EXPECT_EQ(result.firstLost, c.first);
    }
}

}  // namespace

// Every chip of the starter and imported libraries reads as unprotected with
// its configuration erased, and every chip that names a protection field has
// an option that protects: the rule holds for the names and patterns the
// libraries really use.
TEST(ChipSession, ProtectionOptionsOfTheChipLibraries) {
    const std::string repo = std::string(BRISEL_SOURCE_DIR);
    int withProtection = 0;
    for (const char* file : {"/data/DataChip.cfg", "/data/imported/DataChip.cfg"}) {
        std::vector<ChipRecord> records;
        ASSERT_TRUE(readChipRecords(platformFileSystem(), repo + file, records).ok());
        for (const ChipRecord& record : records) {
            SCOPED_TRACE(record.ChipName);
            ChipSession session;
            if (!session.applyChip(record).empty() || session.presentConfig() == nullptr) continue;
            EXPECT_TRUE(ProtectingOptions(session.config()).empty());
            bool named = false;
            bool protects = false;
            for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
                const ConfigField& field = session.config().field(n);
                if (!field.hasOptions() || !IsProtectionField(TrimSpaces(field.caption()))) continue;
                named = true;
                for (int option = 0; option < static_cast<int>(field.options().size()); ++option) {
                    const auto fixed = static_cast<std::uint16_t>(~field.keepMask(option));
                    protects = protects || (field.setBits(option) & fixed) != fixed;
                }
            }
            EXPECT_EQ(protects, named);
            withProtection += named ? 1 : 0;
        }
    }
    EXPECT_GT(withProtection, 400);
}
