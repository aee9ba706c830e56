// The imported database in data/imported: in the text form the chip
// database tool writes and builds, up to date with gputils, agreeing with
// the starter database on every area, and loadable by the configuration
// editor chip by chip.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipdbtext.h"
#include "chipdbtestfiles.h"
#include "chipfactstables.h"
#include "chipimporter.h"
#include "config/configgrid.h"
#include "deviceheader.h"
#include "importtestfiles.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {

using importtest::kImportedDir;

const std::filesystem::path kFactsDir = importtest::kStarterDir / "chipfacts";

// The facts the importer gives each record from the facts tables.
std::vector<ChipFacts> tableFacts(const std::vector<ChipRecord>& records) {
    const ChipFactsTables tables = ChipFactsTables::read(kFactsDir);
    EXPECT_EQ(tables.error, "");
    std::vector<ChipFacts> facts;
    for (const ChipRecord& record : records) facts.push_back(tables.factsFor(record));
    return facts;
}

TEST(ImportedDatabaseTest, TextIsCanonicalAndTheDatabaseIsItsBuild) {
    const std::string text = chipdbtest::readFile(kImportedDir / "DataChip.txt");
    const ChipDbText parsed = parseChipDbText(text, "DataChip.txt");
    ASSERT_TRUE(parsed.error.ok()) << parsed.error.message;
    const std::vector<ChipRecord>& records = parsed.records;
    ASSERT_GT(records.size(), 400u);
    EXPECT_EQ(writeChipDbText(records, parsed.facts), text);
    EXPECT_EQ(chipdbtest::readFile(kImportedDir / "DataChip.cfg"), chipdbtest::recordBytes(records));

    // The chip database tool's round trip through files keeps every byte.
    chipdbtest::TempFolder dir;
    ASSERT_TRUE(dumpChipDatabase(platformFileSystem(), kImportedDir / "DataChip.cfg", dir / "d.txt").ok());
    EXPECT_EQ(chipdbtest::readFile(dir / "d.txt"), text);
    ASSERT_TRUE(buildChipDatabase(platformFileSystem(), dir / "d.txt", dir / "d.cfg").ok());
    EXPECT_EQ(chipdbtest::readFile(dir / "d.cfg"), chipdbtest::readFile(kImportedDir / "DataChip.cfg"));
}

TEST(ImportedDatabaseTest, IsWhatTheImporterMakesOfTheInstalledGputils) {
    if (!importtest::haveGputils()) GTEST_SKIP() << "gputils is not installed";
    const ImportResult result = importChips(importtest::kGputilsDir);
    EXPECT_TRUE(result.unreadable.empty());
    EXPECT_EQ(result.devicesSeen, result.records.size() + result.skippedCount());
    EXPECT_TRUE(writeChipDbText(result.records, tableFacts(result.records)) ==
                chipdbtest::readFile(kImportedDir / "DataChip.txt"))
        << "regenerate with: chipimport --facts data/chipfacts /usr/share/gputils data/imported/DataChip.txt "
           "data/imported/DataChip.cfg";
}

TEST(ImportedDatabaseTest, StarterChipsAgreeOnEveryArea) {
    const auto imported = importtest::readTextDatabase(kImportedDir / "DataChip.txt");
    std::size_t compared = 0;
    for (const ChipRecord& s : importtest::readTextDatabase(importtest::kStarterDir / "DataChip.txt")) {
        if (s.isService()) continue;
        SCOPED_TRACE(s.ChipName);
        const ChipRecord* r = importtest::findChip(imported, s.ChipName);
        ASSERT_NE(r, nullptr);
        ++compared;
        EXPECT_EQ(r->GroupName, s.GroupName);
        EXPECT_EQ(r->ProgType, s.ProgType);
        EXPECT_EQ(r->FunNames, s.FunNames);
        EXPECT_EQ(std::tie(r->ProgStart, r->ProgSize, r->ProgMask), std::tie(s.ProgStart, s.ProgSize, s.ProgMask));
        EXPECT_EQ(std::tie(r->DataStart, r->DataSize, r->DataMask), std::tie(s.DataStart, s.DataSize, s.DataMask));
        EXPECT_EQ(std::tie(r->IdStart, r->IdSize, r->IdMask), std::tie(s.IdStart, s.IdSize, s.IdMask));
        EXPECT_EQ(std::tie(r->SignStart, r->SignSize, r->SignMask), std::tie(s.SignStart, s.SignSize, s.SignMask));
        EXPECT_EQ(std::tie(r->CfgStart, r->CfgSize, r->CfgMask), std::tie(s.CfgStart, s.CfgSize, s.CfgMask));
    }
    EXPECT_EQ(compared, 5u);
}

// The device IDs of the whole library: every chip has its line in the
// facts table; a chip has an ID exactly where its record has a signature
// (gputils' DEVID location), save the few no source confirmed; masks are
// the family's; two chips share an ID only where both say so; and the
// starter chips' facts are the table's.
TEST(ImportedDatabaseTest, EveryChipWithADeviceIdLocationKnowsItsId) {
    const ChipFactsTables tables = ChipFactsTables::read(kFactsDir);
    ASSERT_EQ(tables.error, "");
    const auto records = importtest::readTextDatabase(kImportedDir / "DataChip.txt");
    const std::map<std::pair<std::uint8_t, std::uint16_t>, std::set<std::uint16_t>> familyMasks{
        {{0x02, 0x3FFF}, {0x3FE0, 0x3FF0, 0x3FFF}},  // mid-range
        {{0x03, 0x3FFF}, {0x3FE0, 0x3FFF}},          // enhanced mid-range
        {{0x04, 0xFFFF}, {0xFFE0, 0xFFF0}},          // PIC18
    };
    std::map<std::string, std::size_t> withId;
    std::size_t unknown = 0;
    // By family (the width of the ID word) and ID.
    std::multimap<std::pair<std::uint16_t, std::uint16_t>, const DeviceIdRow*> byId;
    for (const ChipRecord& chip : records) {
        SCOPED_TRACE(chip.ChipName);
        const auto row = tables.deviceIds.find(chip.ChipName);
        ASSERT_NE(row, tables.deviceIds.end());
        EXPECT_EQ(row->second.group, chip.GroupName);
        if (row->second.unknown) {
            ++unknown;
            EXPECT_GT(chip.SignSize, 0);
            continue;
        }
        EXPECT_EQ(row->second.id.has_value(), chip.SignSize > 0);
        if (!row->second.id) continue;
        ++withId[chip.GroupName];
        const auto masks = familyMasks.find({chip.ProgType, chip.ProgMask});
        ASSERT_NE(masks, familyMasks.end());
        EXPECT_EQ(masks->second.count(row->second.mask), 1u) << std::hex << row->second.mask;
        EXPECT_GE(row->second.confirmedBy.size(), 1u);
        byId.emplace(std::pair{chip.ProgMask, *row->second.id}, &row->second);
    }
    for (auto it = byId.begin(); it != byId.end(); ++it)
        for (auto other = std::next(it); other != byId.end() && other->first == it->first; ++other) {
            const DeviceIdRow& a = *it->second;
            const DeviceIdRow& b = *other->second;
            const auto lists = [](const DeviceIdRow& row, const std::string& chip) {
                return std::find(row.sharesWith.begin(), row.sharesWith.end(), chip) != row.sharesWith.end();
            };
            EXPECT_TRUE(lists(a, b.chip) && lists(b, a.chip)) << a.chip << " and " << b.chip << " share " << std::hex << it->first.second;
        }
    // The chips whose ID no source confirmed; each is named in the table's notes.
    EXPECT_EQ(unknown, 25u);
    EXPECT_EQ(withId, (std::map<std::string, std::size_t>{{"PIC10", 4}, {"PIC12", 24}, {"PIC16", 196}, {"PIC18", 104}}));

    const ChipDbText starter = parseChipDbText(chipdbtest::readFile(importtest::kStarterDir / "DataChip.txt"), "starter");
    ASSERT_TRUE(starter.error.ok());
    for (std::size_t i = 0; i < starter.records.size(); ++i) {
        if (starter.records[i].isService()) continue;
        SCOPED_TRACE(starter.records[i].ChipName);
        EXPECT_EQ(starter.facts[i], tables.factsFor(starter.records[i]));
    }
}

// Every chip's editor lines set the editor up, within the record's limits,
// and every option, once chosen, is the one the editor recognises in the
// word it built.
TEST(ImportedDatabaseTest, EveryChipsOptionsRoundTripThroughTheEditor) {
    const auto records = importtest::readTextDatabase(kImportedDir / "DataChip.txt");
    std::set<std::string> names;
    for (const ChipRecord& r : records) {
        SCOPED_TRACE(r.ChipName);
        EXPECT_TRUE(names.insert(r.GroupName + "/" + r.ChipName).second) << "key twice";
        EXPECT_TRUE(r.ProgType >= 1 && r.ProgType <= 4);
        EXPECT_TRUE(r.hasProgArea() && r.hasCfgArea());
        std::vector<std::string> lines;
        for (const std::string& line : r.EditorLines) {
            if (line.empty()) continue;
            EXPECT_LE(line.size(), ChipRecord::kEditorLineCapacity);
            lines.push_back(line);
        }
        ASSERT_FALSE(lines.empty());
        ConfigGrid grid;
        ASSERT_TRUE(grid.setUp(r.CfgStart, r.CfgSize, lines, r.CfgMask)) << grid.errorText();
        for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
            if (!grid.field(n).hasOptions()) continue;
            const auto& items = grid.field(n).options();
            EXPECT_FALSE(grid.field(n).caption().empty());
            EXPECT_EQ(std::set<std::string>(items.begin(), items.end()).size(), items.size()) << "field " << n;
            for (int k = 0; k < static_cast<int>(items.size()); ++k) {
                grid.chooseOption(n, k);
                ASSERT_EQ(grid.field(n).selected(), k) << cp1251::toUtf8(grid.field(n).caption()) << " " << items[static_cast<std::size_t>(k)];
            }
        }
    }
}

// Options are captioned by their short names (optionCaption), which fit the
// line whole: a caption cut to the line's end fills all of its characters.
TEST(ImportedDatabaseTest, NoOptionCaptionIsCutByTheLine) {
    std::size_t options = 0;
    for (const ChipRecord& r : importtest::readTextDatabase(kImportedDir / "DataChip.txt")) {
        for (const std::string& line : r.EditorLines) {
            if (line.empty()) continue;
            ++options;
            EXPECT_LT(line.size(), ChipRecord::kEditorLineCapacity) << r.ChipName << ": " << cp1251::toUtf8(line);
        }
    }
    EXPECT_GT(options, 10000u);
}

}  // namespace

namespace {

std::string readHeaderOf(const ChipRecord& chip) {
    const std::string device = LowerText(chip.ChipName.starts_with("PIC") ? chip.ChipName.substr(3) : chip.ChipName);
    return chipdbtest::readFile(importtest::kGputilsDir / "header" / ("p" + device + ".inc"));
}

// Every value the header gives a configuration option, written into an
// erased word, is recognised by the imported chip's editor as an option
// that sets exactly those bits: no option of gputils is lost or bent.
TEST(ImportedDatabaseTest, EveryHeaderOptionIsAnOptionOfTheEditor) {
    if (!importtest::haveGputils()) GTEST_SKIP() << "gputils is not installed";
    std::size_t checked = 0;
    for (const ChipRecord& chip : importtest::readTextDatabase(kImportedDir / "DataChip.txt")) {
        SCOPED_TRACE(chip.ChipName);
        const DeviceHeader header = DeviceHeader::parse(readHeaderOf(chip));
        const bool pic18 = chip.ProgType == 0x04;
        const std::uint16_t registerMask = pic18 ? 0x00FF : chip.CfgMask;
        std::vector<std::string> lines;
        for (const std::string& line : chip.EditorLines)
            if (!line.empty()) lines.push_back(line);
        ConfigGrid grid;
        ASSERT_TRUE(grid.setUp(chip.CfgStart, chip.CfgSize, lines, chip.CfgMask));
        for (const HeaderRegister& reg : header.registers) {
            const std::uint32_t address = reg.address.value_or(chip.CfgStart);
            const std::uint32_t word = pic18 ? address / 2 : address;
            const int shift = pic18 ? static_cast<int>(address & 1) * 8 : 0;
            for (const auto& group : reg.groups) {
                for (const HeaderOption& option : group) {
                    const auto cleared = static_cast<std::uint16_t>((registerMask & ~option.value) << shift);
                    if (cleared == 0) continue;
                    const auto value = static_cast<std::uint16_t>(chip.CfgMask & ~cleared);
                    bool outside = false;
                    ASSERT_TRUE(grid.placeWords(ValueToHex(word, 6) + ValueToHex(value, 4), outside));
                    ASSERT_FALSE(outside);
                    bool found = false;
                    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
                        const ConfigField& field = grid.field(n);
                        if (!field.hasOptions() || field.fieldAddress() != word || field.selected() < 0) continue;
                        const auto bits = static_cast<std::uint16_t>(~field.keepMask(field.selected()));
                        if ((bits & cleared) == cleared && field.setBits(field.selected()) == (value & bits)) found = true;
                    }
                    EXPECT_TRUE(found) << option.name;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 10000u);
}

}  // namespace
