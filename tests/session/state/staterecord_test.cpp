// The 11492-byte record of "Brisel18.ini": where each field lies, what a
// first run writes, and that the file is replaced whole or not at all.

#include "session/staterecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "failingfilesystem.h"

namespace {

// Process id and test name keep parallel runs apart. Nothing removes the folder by itself, so each
// test that asks for one deletes it at its end.
std::filesystem::path freshFolder() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    auto path = std::filesystem::temp_directory_path() /
                ("brisel_state_" + std::to_string(::getpid()) + "_" + info->name());
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values are picked so that a mix-up shows: the options are not all alike, -2 tests the sign,
// and 01020304h has four different bytes to show their order.
StateRecord sampleRecord() {
    StateRecord r;
    ChipRecord chip;
    chip.ChipName = "PIC16F84A";
    chip.ProgSize = 0x400;
    chip.ProgMask = 0x3FFF;
    r.chip = chip.toBytes();
    r.configText = "0020073FF1";
    r.directory = "/home/operator/firmware";
    r.settings.PortNumber = 7;
    r.settings.AskBeforeRead = 0;
    r.settings.AskBeforeProgram = 1;
    r.settings.ShowReport = 0;
    r.settings.UserJobSteps = {1, 0, 1, 1, 0, 1};
    r.settings.Reserved = {0xAB, 0xCD};
    r.settings.LastChipIndex = -2;
    r.settings.LastGroupIndex = 0x01020304;
    return r;
}

TEST(StateRecordTest, FieldsLieWhereTheFileHasThem) {
    const StateRecord r = sampleRecord();
    const auto b = r.toBytes();
    ASSERT_EQ(b.size(), 11492u);
    // Each text is stored as a length byte followed by its characters. The lengths lie at 0 for
    // the chip name, 10960 for the configuration text and 11216 for the directory.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 1), b[0]), "PIC16F84A");
    EXPECT_EQ(b[10960], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 10961), 10), "0020073FF1");
    EXPECT_EQ(b[11216], r.directory.size());
    // The two indexes are stored low byte first: -2 becomes FE FF FF FF and 01020304h becomes 04
    // 03 02 01. With four option bytes, six steps and two reserved bytes that makes 20.
    const std::uint8_t settings[20] = {7, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0xAB, 0xCD, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(b[11472 + i], settings[i]) << "settings byte " << i;

    // Reading back alone would not notice the same mistake made in both directions, which is why
    // the bytes are checked first.
    const StateRecord back = StateRecord::fromBytes(b);
    EXPECT_EQ(back.chip, r.chip);
    EXPECT_EQ(back.configText, r.configText);
    EXPECT_EQ(back.directory, r.directory);
    EXPECT_EQ(back.settings, r.settings);
}

TEST(StateRecordTest, TextsAreCutTo255AndAnyLengthByteIsReadable) {
    StateRecord r;
    // A length has only one byte, so without the cut 300 would be stored as 44 and 256 as 0, which
    // reads back as an empty text.
    r.directory.assign(300, 'd');
    r.configText.assign(256, 'c');
    auto b = r.toBytes();
    EXPECT_EQ(b[11216], 255);
    EXPECT_EQ(b[10960], 255);
    EXPECT_EQ(StateRecord::fromBytes(b).directory, std::string(255, 'd'));

    b.fill(0xFF);  // every length byte at its maximum
    const StateRecord garbage = StateRecord::fromBytes(b);
    EXPECT_EQ(garbage.directory.size(), 255u);
    // Four FF bytes read as a signed number give -1.
    EXPECT_EQ(garbage.settings.LastChipIndex, -1);
}

TEST(StateRecordTest, DefaultsAreCom1WithTheThreeOptionsOn) {
    const auto b = StateRecord::defaults().toBytes();
    // Only bytes 11472 to 11475 are 1: the port number and the three options. Everything else is
    // zero, chip and texts included.
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i], i >= 11472 && i < 11476 ? 1 : 0) << "byte " << i;
}

TEST(StateRecordTest, ReadsOnlyAWholeRecordAndIgnoresWhatFollows) {
    const auto folder = freshFolder();
    const std::string path = (folder / "Brisel18.ini").string();
    EXPECT_FALSE(readStateFile(path));  // missing

    const auto bytes = sampleRecord().toBytes();
    for (std::size_t size : {std::size_t{0}, std::size_t{100}, bytes.size() - 1}) {
        // Opening the stream truncates the file, so each round leaves exactly size bytes. The last
        // size is one byte short of a whole record.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        EXPECT_FALSE(readStateFile(path)) << size << " bytes";
    }
    {
        // The block closes the stream, so record and tail are both written out before the read.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out << "tail";
    }
    const auto read = readStateFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->settings, sampleRecord().settings);

    std::filesystem::create_directory(folder / "dir.ini");
    EXPECT_FALSE(readStateFile((folder / "dir.ini").string()));  // a read error
    std::filesystem::remove_all(folder);
}

TEST(StateRecordTest, AFailedWriteLeavesTheOldFileWholeAndNoScratch) {
    using chipdbtest::Step;
    const auto folder = freshFolder();
    const auto path = folder / "Brisel18.ini";
    // The old record differs from the one written below, so a file replaced too early or only in
    // part would show in the comparison.
    StateRecord old = StateRecord::defaults();
    ASSERT_TRUE(writeStateFile(path.string(), old));
    const std::string oldBytes = readAll(path);
    ASSERT_EQ(oldBytes.size(), 11492u);

    // One failure is tried for each stage of the write, from creating the scratch file to putting
    // it in place of the old one. Whichever fails, the old bytes must stay and "Brisel18.ini.new"
    // must be gone.
    for (Step step : {Step::kCreate, Step::kWrite, Step::kFlush, Step::kSync, Step::kClose, Step::kReplace}) {
        chipdbtest::FailingFileSystem fileSystem;
        fileSystem.failAt = step;
        fileSystem.writesBeforeFailure = 0;
        EXPECT_FALSE(writeStateFile(fileSystem, path.string(), sampleRecord())) << chipdbtest::stepName(step);
        EXPECT_EQ(readAll(path), oldBytes) << chipdbtest::stepName(step);
        EXPECT_FALSE(std::filesystem::exists(folder / "Brisel18.ini.new")) << chipdbtest::stepName(step);
    }
    // After all the failures a normal write still succeeds over the old file.
    ASSERT_TRUE(writeStateFile(path.string(), sampleRecord()));
    EXPECT_EQ(readAll(path).size(), 11492u);
    EXPECT_EQ(readStateFile(path.string())->settings, sampleRecord().settings);
    std::filesystem::remove_all(folder);
}

}  // namespace
