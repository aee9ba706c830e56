// The starter database in data/ is real data: these tests hold it to the
// chips' facts and to the HEX files gpasm makes for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipdbtext.h"
#include "chipdb/chipfacts.h"
#include "chipdb/chipstore.h"
#include "chipdbtestfiles.h"
#include "image/intelhexfile.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

// The test data directory is set by the build; the shipped data folder lies two levels above it.
const std::string kDataDir = std::string(BRISEL_TEST_DATA_DIR) + "/../../data";
const std::string kGpasmDir = std::string(BRISEL_TEST_DATA_DIR) + "/gpasm";

// Uses EXPECT, since ASSERT cannot be used in a function that returns a value. A parse error is
// therefore reported, and the caller goes on with whatever records were returned.
ChipDbText starterText() {
    const std::string text = chipdbtest::readFile(kDataDir + "/DataChip.txt");
    ChipDbText parsed = parseChipDbText(text, "DataChip.txt");
    EXPECT_TRUE(parsed.error.ok()) << parsed.error.message;
    return parsed;
}

std::vector<ChipRecord> starterRecords() { return starterText().records; }

// The result points into the vector passed in, so that vector must outlive it; a temporary would
// leave the pointer dangling. Returns nullptr for an unknown name, and the callers assert on that
// before they use it.
const ChipRecord* findChip(const std::vector<ChipRecord>& records, const std::string& name) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const ChipRecord& r) { return r.ChipName == name; });
    return it == records.end() ? nullptr : &*it;
}

TEST(StarterDatabaseTest, TextIsCanonicalAndTheBuiltFileIsUpToDate) {
    const std::string text = chipdbtest::readFile(kDataDir + "/DataChip.txt");
    const ChipDbText parsed = starterText();
    const auto& records = parsed.records;
    // Parsing and writing again must give back the same bytes, so a hand edit of DataChip.txt has
    // to keep the writer's own layout and not just its meaning.
    EXPECT_EQ(writeChipDbText(records, parsed.facts), text);
    // The binary database and the facts file are both derived from the text. After a change to the
    // text they must be rebuilt, or this comparison and the next one fail.
    EXPECT_EQ(chipdbtest::readFile(kDataDir + "/DataChip.cfg"), chipdbtest::recordBytes(records))
        << "rebuild with: chipdb build data/DataChip.txt data/DataChip.cfg";
    EXPECT_EQ(chipdbtest::readFile(kDataDir + "/DataChip.facts"), writeChipFactsText(records, parsed.facts))
        << "rebuild with: chipdb build data/DataChip.txt data/DataChip.cfg";

    // The tool's round trip through files gives the same bytes.
    chipdbtest::TempFolder dir;
    ASSERT_TRUE(dumpChipDatabase(platformFileSystem(), kDataDir + "/DataChip.cfg", dir / "d.txt").ok());
    EXPECT_EQ(chipdbtest::readFile(dir / "d.txt"), text);
    // The build is given only the .cfg name and puts the facts next to it as d.facts. The last
    // check makes sure that no d.cfg.new stays behind after a successful build.
    ASSERT_TRUE(buildChipDatabase(platformFileSystem(), dir / "d.txt", dir / "d.cfg").ok());
    EXPECT_EQ(chipdbtest::readFile(dir / "d.cfg"), chipdbtest::readFile(kDataDir + "/DataChip.cfg"));
    EXPECT_EQ(chipdbtest::readFile(dir / "d.facts"), chipdbtest::readFile(kDataDir + "/DataChip.facts"));
    EXPECT_FALSE(std::filesystem::exists(dir / "d.cfg.new"));
}

// From the programming specifications' device ID tables: the ID with the
// revision bits clear (the low five; the low four on the PIC16F87xA);
// PIC18F452's DEVID2:DEVID1 as one word.
TEST(StarterDatabaseTest, DeviceIdsAndTheCalibrationWord) {
    ChipFactsTable table;
    ASSERT_TRUE(readChipFacts(platformFileSystem(), kDataDir + "/DataChip.facts", table).ok());
    // Maps a chip name to its device ID and the mask of the bits that count. 0x3FE0 drops the low
    // five bits and 0x3FF0 the low four, so silicon revisions of one chip compare equal.
    const std::map<std::string, std::pair<std::uint16_t, std::uint16_t>> ids{
        {"PIC12F675", {0x0FC0, 0x3FE0}}, {"PIC16F84A", {0x0560, 0x3FE0}}, {"PIC16F628A", {0x1060, 0x3FE0}},
        {"PIC16F877A", {0x0E20, 0x3FF0}}, {"PIC18F452", {0x0420, 0xFFE0}}};
    for (const ChipRecord& record : starterRecords()) {
        SCOPED_TRACE(record.ChipName);
        const ChipFacts facts = table.find(record);
        const auto id = ids.find(record.ChipName);
        // A record not named in the table, such as a service entry, must have no facts at all, so
        // adding a chip with an ID to the database also means adding it here.
        if (id == ids.end()) {
            EXPECT_TRUE(facts.empty());
            continue;
        }
        EXPECT_EQ(facts.deviceId, id->second.first);
        EXPECT_EQ(facts.deviceIdMask, id->second.second);
        // The oscillator calibration RETLW at the last program word.
        EXPECT_EQ(facts.calibrationWord, record.ChipName == "PIC12F675" ? std::optional<std::uint32_t>(0x3FF)
                                                                         : std::nullopt);
    }
}

TEST(StarterDatabaseTest, StoreListsTheStarterChips) {
    ChipStore db;
    ASSERT_TRUE(db.loadDatabase(kDataDir + "/DataChip.cfg"));
    std::vector<std::string> groups;
    ASSERT_TRUE(db.listGroups(groups));
    EXPECT_EQ(groups, (std::vector<std::string>{"PIC12", "PIC16", "PIC18", std::string("Сервис"_w)}));
    std::vector<std::string> chips;
    // Positions count from 0 in the order of the groups above, so 1 is PIC16. The chips come in
    // file order, which is why PIC16F84A stands before PIC16F628A.
    ASSERT_TRUE(db.listChips(1, chips));
    EXPECT_EQ(chips, (std::vector<std::string>{"PIC16F84A", "PIC16F628A", "PIC16F877A"}));
}

TEST(StarterDatabaseTest, ChipsHaveTheirDatasheetAreas) {
    struct Case {
        const char* chip;
        std::uint8_t progType;
        std::uint32_t progSize, dataStart, dataSize, idStart;
        std::uint8_t idSize;
        std::uint32_t cfgStart;
        std::uint8_t cfgSize;
        // One value serves three areas, since they share the program word's width: 14 bits give
        // 0x3FFF, 16 bits give 0xFFFF. Data has its own mask because EEPROM holds bytes on the
        // PIC12 and PIC16 chips but is paired into words for the PIC18.
        std::uint16_t wide;  // mask of program, ID and configuration
        std::uint16_t dataMask;
    };
    // Sizes count words, not bytes. For PIC18F452, 32 KB of program memory are 0x4000 words, 256
    // bytes of EEPROM are 0x80 words and 14 configuration bytes are 7 words.
    const Case cases[] = {
        {"PIC12F675", 0x02, 0x400, 0x2100, 0x80, 0x2000, 4, 0x2007, 1, 0x3FFF, 0x00FF},
        {"PIC16F84A", 0x02, 0x400, 0x2100, 0x40, 0x2000, 4, 0x2007, 1, 0x3FFF, 0x00FF},
        {"PIC16F628A", 0x02, 0x800, 0x2100, 0x80, 0x2000, 4, 0x2007, 1, 0x3FFF, 0x00FF},
        {"PIC16F877A", 0x02, 0x2000, 0x2100, 0x100, 0x2000, 4, 0x2007, 1, 0x3FFF, 0x00FF},
        // Byte address / 2: EEPROM F00000h, ID 200000h, configuration 300000h.
        {"PIC18F452", 0x04, 0x4000, 0x780000, 0x80, 0x100000, 4, 0x180000, 7, 0xFFFF, 0xFFFF},
    };
    const auto records = starterRecords();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chip);
        const ChipRecord* r = findChip(records, c.chip);
        // Ends the test at once for a chip that is not in the database, since the lines below
        // dereference the pointer.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ProgType, c.progType);
        EXPECT_EQ(r->ProgStart, 0u);
        EXPECT_EQ(r->ProgSize, c.progSize);
        EXPECT_EQ(r->ProgMask, c.wide);
        EXPECT_EQ(r->DataStart, c.dataStart);
        EXPECT_EQ(r->DataSize, c.dataSize);
        EXPECT_EQ(r->DataMask, c.dataMask);
        EXPECT_EQ(r->IdStart, c.idStart);
        EXPECT_EQ(r->IdSize, c.idSize);
        EXPECT_EQ(r->IdMask, c.wide);
        EXPECT_EQ(r->CfgStart, c.cfgStart);
        EXPECT_EQ(r->CfgSize, c.cfgSize);
        EXPECT_EQ(r->CfgMask, c.wide);
        EXPECT_TRUE(r->hasSignArea());
        EXPECT_FALSE(r->FunNames[0].empty());
    }
    const auto service = std::find_if(records.begin(), records.end(), [](const ChipRecord& r) { return r.isService(); });
    ASSERT_NE(service, records.end());
    EXPECT_TRUE(service->hasProgArea());
}

// F<hex>=<6 hex>-<16 of 0 1 X x>-<name without ->-<option text>, and the
// word it names lies in the chip's configuration area with bits the mask
// holds.
TEST(StarterDatabaseTest, EditorLinesAreWellFormedAndInsideTheConfiguration) {
    for (const ChipRecord& r : starterRecords()) {
        SCOPED_TRACE(r.ChipName);
        // Counts the options of each field for one chip, so it starts empty for the next chip.
        std::map<std::uint32_t, int> optionsPerField;
        for (const std::string& line : r.EditorLines) {
            if (line.empty()) continue;
            // Editor lines are stored in Windows-1251 and are converted only to be readable in the
            // failure message.
            SCOPED_TRACE(cp1251::toUtf8(line));
            ASSERT_LE(line.size(), ChipRecord::kEditorLineCapacity);
            // The fixed columns below rely on this length: substr throws when it starts beyond the
            // end of the string. The layout is F at 0, field number at 1, "=" at 3, address at 4,
            // pattern at 11 and the name from 28.
            ASSERT_GE(line.size(), 32u);
            EXPECT_EQ(line.substr(0, 1), "F");
            EXPECT_EQ(line.substr(3, 1), "=");
            EXPECT_EQ(line.substr(10, 1), "-");
            EXPECT_EQ(line.substr(27, 1), "-");
            const ParsedValue field = HexToValue(line.substr(1, 2));
            const ParsedValue address = HexToValue(line.substr(4, 6));
            ASSERT_FALSE(field.error || address.error);
            // Field numbers are hexadecimal and start at 0, so the highest one allowed is 31h,
            // which is 49.
            EXPECT_LT(field.value, 50u);
            EXPECT_GE(address.value, r.CfgStart);
            EXPECT_LT(address.value, r.CfgStart + r.CfgSize);
            const std::string pattern = line.substr(11, 16);
            for (int bit = 0; bit < 16; ++bit) {
                // The pattern is written with the highest bit first, so bit 0 is the last
                // character. In "XXXXXXXXXXXXXXX0" only bit 0 has a fixed value.
                const char c = pattern[15 - bit];
                EXPECT_NE(std::string("01Xx").find(c), std::string::npos);
                // Only 0 and 1 set a bit, so only they must lie within the configuration mask; X
                // and x may stand at bits that the mask leaves out.
                if (c == '0' || c == '1') {
                    EXPECT_TRUE(r.CfgMask >> bit & 1) << "bit " << bit;
                }
            }
            const std::string rest = line.substr(28);
            // The first dash ends the name, so a name cannot contain one but the option text may.
            // Neither part may be empty.
            const std::size_t dash = rest.find('-');
            ASSERT_NE(dash, std::string::npos);
            EXPECT_GT(dash, 0u);
            EXPECT_LT(dash + 1, rest.size());
            ++optionsPerField[field.value];
        }
        // A field with a single option would leave nothing to choose, so each field in use needs
        // at least two.
        for (const auto& [field, options] : optionsPerField) EXPECT_GE(options, 2) << "field " << field;
    }
}

TEST(StarterDatabaseTest, GpasmHexFilesLoadIntoTheChipsAreas) {
    struct Area {
        std::uint32_t start, size;
        std::uint16_t mask;
    };
    const auto records = starterRecords();
    for (const char* chip : {"PIC12F675", "PIC16F84A", "PIC16F628A", "PIC16F877A", "PIC18F452"}) {
        SCOPED_TRACE(chip);
        const ChipRecord* r = findChip(records, chip);
        ASSERT_NE(r, nullptr);
        // The areas a HEX file fills, in the order words are offered to them.
        const std::vector<Area> areas = {{r->ProgStart, r->ProgSize, r->ProgMask},
                                         {r->DataStart, r->DataSize, r->DataMask},
                                         {r->IdStart, r->IdSize, r->IdMask},
                                         {r->CfgStart, r->CfgSize, r->CfgMask}};
        // A chip counts as wide as soon as one non-empty area needs more than 8 bits; the size
        // test keeps the mask of an absent area out of the decision.
        bool wide = false;
        for (const Area& a : areas) wide = wide || (a.size > 0 && a.mask > 0xFF);

        IntelHexFile hex;
        hex.wordFormat = wide ? HexWordFormat::kWord : HexWordFormat::kByte;
        const std::string file = kGpasmDir + "/" + LowerText(chip) + ".hex";
        ASSERT_TRUE(hex.openRead(file)) << hex.errorText();
        // Holds two counters for each area: entry 2i counts hits on its first word and 2i+1 hits
        // on its last. Entries 0 to 3, for program and data, must be exactly 1 at the end, so a
        // missing word and a repeated one both fail.
        std::vector<int> firstAndLastHit(areas.size() * 2, 0);
        DataText text;
        // The end is known only after a read, so atEnd() is tested second and the block from that
        // last read is not examined. A read error also ends the loop, which is why errorCode() is
        // checked afterwards.
        while (hex.readBlock(text) && !hex.atEnd()) {
            const std::uint32_t first = HexToValue(text.substr(0, 6)).value;
            // A block is six hex digits of address followed by four digits for each word, so 14
            // characters carry (14 - 6) / 4 = 2 words.
            const std::uint32_t count = static_cast<std::uint32_t>((text.size() - 6) / 4);
            // The whole block must fit into one area. A block that starts in one and runs past its
            // end finds no home and fails the test.
            const auto home = std::find_if(areas.begin(), areas.end(), [&](const Area& a) {
                return first >= a.start && first + count <= a.start + a.size;
            });
            ASSERT_NE(home, areas.end()) << "no area takes " << text;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint32_t word = HexToValue(text.substr(6 + 4 * k, 4)).value;
                // The mask differs by area: a PIC16 EEPROM word may use only its low byte, while a
                // program word may use 14 bits.
                EXPECT_EQ(word & ~std::uint32_t{home->mask}, 0u) << "bits beyond the mask in " << text;
                const auto index = static_cast<std::size_t>(home - areas.begin());
                if (first + k == home->start) ++firstAndLastHit[2 * index];
                if (first + k == home->start + home->size - 1) ++firstAndLastHit[2 * index + 1];
            }
        }
        ASSERT_EQ(hex.errorCode(), 0) << hex.errorText();
        hex.close();
        // The samples touch both ends of the program and EEPROM areas.
        for (int k : {0, 1, 2, 3}) EXPECT_EQ(firstAndLastHit[static_cast<std::size_t>(k)], 1) << k;
    }
}

}  // namespace
