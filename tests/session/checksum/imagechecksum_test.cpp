// The image's checksum against the values the chip maker's programming
// documents tabulate, for chips of the starter and imported libraries as
// they ship (records, editor lines and facts files).

#include "session/imagechecksum.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "chipdb/chipfacts.h"
#include "chipdb/chipstore.h"
#include "files/filesystem.h"
#include "session/chipsession.h"
#include "text/hextext.h"

namespace {

const std::string kStarter = BRISEL_DATA_DIR "/DataChip.cfg";
const std::string kImported = BRISEL_DATA_DIR "/imported/DataChip.cfg";

// A session holding chip of database, with the database's facts.
void openChip(ChipSession& session, const std::string& database, const std::string& group, const std::string& chip) {
    ChipStore store;
    ASSERT_TRUE(store.loadDatabase(database)) << database;
    ChipRecord record;
    ASSERT_EQ(store.readChip(group, chip, record), ChipStore::Outcome::kTrue) << chip;
    ChipFactsTable facts;
    ASSERT_TRUE(readChipFacts(platformFileSystem(), chipFactsPath(database), facts).ok());
    session.setFactsTable(std::move(facts));
    ASSERT_TRUE(session.applyChip(record).empty()) << chip;
}

// Words by address into the session's image.
void place(ChipSession& session, const std::map<std::uint32_t, std::uint16_t>& words) {
    for (const DataText& run : DataTextRuns(words)) ASSERT_TRUE(session.placeData(run).placed);
    session.config().WordsToFields();
}

struct Tabulated {
    const std::string* database;
    const char* group;
    const char* chip;
    // The document's two columns: a blank chip, and the chip with its test
    // pattern at the first and the last address the sum takes (mid-range
    // 25E6 in two program words, PIC18 AA in two program bytes). 0 where
    // the pattern's column was not compared.
    std::uint16_t blank;
    std::uint16_t pattern;
    std::uint32_t lastAddress;  // of the pattern's second word
    std::uint16_t firstWord;
    std::uint16_t lastWord;
};

// The values as the programming documents tabulate them (DS number of each
// in the comment), with code protection off; transcribed by the Piklab
// device files (bchecksum, cchecksum), which name the same documents.
const Tabulated kTabulated[] = {
    // The starter chips.
    {&kStarter, "PIC12", "PIC12F675", 0xBE00, 0x89CE, 0x3FE, 0x25E6, 0x25E6},     // DS41191
    {&kStarter, "PIC16", "PIC16F84A", 0x3BFF, 0x07CD, 0x3FF, 0x25E6, 0x25E6},     // DS30262
    {&kStarter, "PIC16", "PIC16F628A", 0x19FF, 0xE5CD, 0x7FF, 0x25E6, 0x25E6},    // DS41196
    {&kStarter, "PIC16", "PIC16F877A", 0x0FCF, 0xDB9D, 0x1FFF, 0x25E6, 0x25E6},   // DS39589
    {&kStarter, "PIC18", "PIC18F452", 0x82D8, 0x822E, 0x3FFF, 0xFFAA, 0xAAFF},    // DS39576
    // One imported chip of each family: baseline 12-bit, mid-range, PIC18.
    {&kImported, "PIC10", "PIC10F200", 0xEF1D, 0, 0, 0, 0},                       // DS41228
    {&kImported, "PIC12", "PIC12F508", 0xEE20, 0, 0, 0, 0},                       // DS41227
    {&kImported, "PIC16", "PIC16F690", 0xFFFF, 0xCBCD, 0xFFF, 0x25E6, 0x25E6},    // DS41204
    {&kImported, "PIC18", "PIC18F1320", 0xE3EB, 0xE341, 0xFFF, 0xFFAA, 0xAAFF},   // DS39592
};

TEST(ImageChecksum, EqualsTheTabulatedValuesOfABlankAndOfAPatternedChip) {
    for (const Tabulated& row : kTabulated) {
        SCOPED_TRACE(row.chip);
        ChipSession session;
        openChip(session, *row.database, row.group, row.chip);
        if (testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(ValueToHex(imageChecksum(session).value, 4), ValueToHex(row.blank, 4));
        if (row.pattern == 0) continue;
        place(session, {{session.chip().ProgStart, row.firstWord}, {row.lastAddress, row.lastWord}});
        EXPECT_EQ(ValueToHex(imageChecksum(session).value, 4), ValueToHex(row.pattern, 4));
    }
}

TEST(ImageChecksum, LeavesOutTheCalibrationWordAndBitsNoOptionNames) {
    ChipSession session;
    openChip(session, kStarter, "PIC12", "PIC12F675");
    // RETLW 80h at 3FFh and band-gap bits 00 at 2007h: the chip's, not the image's.
    place(session, {{0x3FF, 0x3480}, {0x2007, 0x0FFF}});
    EXPECT_EQ(imageChecksum(session).value, 0xBE00);
}

TEST(ImageChecksum, MarksAProtectedImageAndShowsItsSumAsTheUnprotectedOne) {
    ChipSession session;
    openChip(session, kStarter, "PIC16", "PIC16F877A");
    EXPECT_EQ(checksumText(imageChecksum(session)), "0FCF");
    place(session, {{0x2007, 0x1FFF}});  // CP on: 2FCF under the mask becomes 0FCF
    const ImageChecksum checksum = imageChecksum(session);
    EXPECT_TRUE(checksum.protectedChip);
    EXPECT_EQ(checksum.value, 0xEFCF);
    EXPECT_EQ(checksumText(checksum).substr(0, 5), "EFCF ");
}

}  // namespace
