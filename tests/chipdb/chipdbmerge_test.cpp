// The program's own database: the starter chips first, then every imported
// chip they do not already name, within the store's limits.

#include "chipdb/chipdbmerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <vector>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipstore.h"
#include "chipdbtestfiles.h"
#include "text/cp1251.h"

namespace {

const std::string kDataDir = std::string(BRISEL_TEST_DATA_DIR) + "/../../data";

ChipRecord chip(const std::string& group, const std::string& name, std::uint32_t progSize = 0x400) {
    ChipRecord r;
    r.GroupName = group;
    r.ChipName = name;
    r.ProgSize = progSize;
    return r;
}

TEST(ChipDbMergeTest, TheFirstSourceIsWholeAndLaterChipsAreAddedOnce) {
    const std::vector<std::vector<ChipRecord>> sources = {
        {chip("PIC16", "A"), chip("PIC16", "A", 1), chip("PIC12", "B")},
        {chip("PIC16", "A", 2), chip("PIC10", "C"), chip("OTHER", "B", 3)},
        {chip("PIC10", "C", 4), chip("PIC10", "D")},
    };
    const ChipDbMerge merge = mergeChipRecords(sources);
    const std::vector<ChipRecord> expected = {chip("PIC16", "A"), chip("PIC16", "A", 1), chip("PIC12", "B"),
                                              chip("PIC10", "C"), chip("PIC10", "D")};
    EXPECT_EQ(merge.records, expected);
    EXPECT_EQ(merge.skipped, 3u);
}

TEST(ChipDbMergeTest, LimitsOfTheStoreAreChecked) {
    std::vector<ChipRecord> records;
    for (int g = 0; g < ChipStore::kMaxGroups; ++g) records.push_back(chip("G" + std::to_string(g), "C"));
    EXPECT_EQ(chipDbLimitError(records), "");
    records.push_back(chip("one group too many", "C"));
    EXPECT_NE(chipDbLimitError(records), "");

    records.clear();
    for (int c = 0; c < ChipStore::kMaxChips; ++c) records.push_back(chip("PIC16", "C" + std::to_string(c)));
    records.push_back(chip("PIC16", "C0"));  // the same pair twice is one entry of the list
    EXPECT_EQ(chipDbLimitError(records), "");
    records.push_back(chip("PIC16", "one chip too many"));
    EXPECT_NE(chipDbLimitError(records), "");
}

TEST(ChipDbMergeTest, StarterAndImportedDatabasesMakeTheProgramsOwn) {
    FileSystem& fileSystem = platformFileSystem();
    std::vector<ChipRecord> starter, imported;
    ASSERT_TRUE(readChipRecords(fileSystem, kDataDir + "/DataChip.cfg", starter).ok());
    ASSERT_TRUE(readChipRecords(fileSystem, kDataDir + "/imported/DataChip.cfg", imported).ok());

    const auto folder = std::filesystem::temp_directory_path() / ("brisel_merge_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto output = folder / "DataChip.cfg";
    const std::vector<std::filesystem::path> inputs = {kDataDir + "/DataChip.cfg", kDataDir + "/imported/DataChip.cfg"};
    ChipDbMerge merge;
    const ChipDbError error = mergeChipDatabases(fileSystem, output, inputs, &merge);
    ASSERT_TRUE(error.ok()) << error.message;

    std::vector<ChipRecord> merged;
    ASSERT_TRUE(readChipRecords(fileSystem, output, merged).ok());
    EXPECT_EQ(merged, merge.records);

    // The starter records come first, whole, with their Russian texts and
    // the service record.
    ASSERT_GE(merged.size(), starter.size());
    EXPECT_TRUE(std::equal(starter.begin(), starter.end(), merged.begin()));
    EXPECT_TRUE(std::any_of(starter.begin(), starter.end(), [](const ChipRecord& r) { return r.isService(); }));
    EXPECT_EQ(merged[1].FunNames[0], "Стирание"_w);

    // Every imported chip is there: as its starter record, or itself.
    std::set<std::string> starterNames;
    for (const ChipRecord& r : starter) starterNames.insert(r.ChipName);
    std::size_t added = 0;
    for (const ChipRecord& r : imported) {
        if (starterNames.count(r.ChipName) != 0) continue;
        ASSERT_LT(starter.size() + added, merged.size());
        EXPECT_EQ(merged[starter.size() + added], r) << r.ChipName;
        ++added;
    }
    EXPECT_EQ(merged.size(), starter.size() + added);
    EXPECT_EQ(merge.skipped, imported.size() - added);
    EXPECT_GT(added, 400u);

    // The facts of both come along beside the merged database: the starter
    // chips' as the starter has them, then those of the chips added.
    const std::string mergedFacts = chipdbtest::readFile(folder / "DataChip.facts");
    const std::string starterFacts = chipdbtest::readFile(kDataDir + "/DataChip.facts");
    EXPECT_EQ(mergedFacts.substr(0, starterFacts.size()), starterFacts);
    EXPECT_NE(mergedFacts.find("ChipName = \"PIC12F629\"\nGroupName = \"PIC12\"\nDeviceId = 0x0F80\n"), std::string::npos);

    // The store lists every record, within its limits.
    ChipStore store;
    ASSERT_TRUE(store.loadDatabase(cp1251::fromFsPath(output)));
    EXPECT_LE(store.groupCount(), ChipStore::kMaxGroups);
    std::size_t listed = 0;
    for (int g = 0; g < store.groupCount(); ++g) {
        EXPECT_LE(store.chipCount(g), ChipStore::kMaxChips);
        listed += static_cast<std::size_t>(store.chipCount(g));
    }
    EXPECT_EQ(listed, merged.size());
    std::filesystem::remove_all(folder);
}

}  // namespace
