// RestoreState at the first showing and SaveState at close, through the
// real file in a start-up folder and the process's working directory.

#include "session/statekeeper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "chipdb/chipdbconvert.h"
#include "statehost.h"
#include "text/cp1251.h"

namespace {

namespace fs = std::filesystem;

const std::string kRepo = std::string(BRISEL_TEST_DATA_DIR) + "/../../..";

// An unknown name marks the test as failed but still returns a zero record, so the caller runs on.
// EXPECT is used because ASSERT returns without a value and would not compile in a function that
// returns a record.
ChipRecord starterChip(const std::string& name) {
    std::vector<ChipRecord> records;
    EXPECT_TRUE(readChipRecords(platformFileSystem(), kRepo + "/data/DataChip.cfg", records).ok());
    for (const ChipRecord& r : records)
        if (r.ChipName == name) return r;
    ADD_FAILURE() << name;
    return {};
}

// A start-up folder of its own per test; the working directory the test
// found is given back at the end.
class StateKeeperTest : public testing::Test {
public:
    void SetUp() override {
        // The working directory belongs to the whole process and RestoreState changes it, so it is
        // noted before anything else happens.
        m_before = fs::current_path();
        m_root = fs::temp_directory_path() /
                 ("brisel_keeper_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "start");
        state.StartupDirectory = cp1251::fromFsPath(m_root / "start");
    }
    void TearDown() override {
        // The folder is left before it is deleted. Otherwise the process would stand in a
        // directory that no longer exists, and current_path in the next SetUp would throw.
        fs::current_path(m_before);
        fs::remove_all(m_root);
    }

    fs::path stateFile() const { return m_root / "start" / "Brisel18.ini"; }
    fs::path root() const { return m_root; }

    void writeStateBytes(const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before a restore reads them. Opening it also cuts off whatever a longer earlier file
        // held.
        std::ofstream(stateFile(), std::ios::binary) << bytes;
    }
    void writeRecord(const StateRecord& record) const {
        const auto b = record.toBytes();
        writeStateBytes(std::string(b.begin(), b.end()));
    }
    std::string stateBytes() const {
        std::ifstream in(stateFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The host is built on this state, so state has to stay declared before it.
    ShellState state;
    FakeStateHost host{state};

private:
    fs::path m_before;
    fs::path m_root;
};

// Anything shorter than 11492 bytes counts as no file at all. The filler byte 7 would be a valid
// port, so a restore that took over part of a short file would open port 7 instead of 1.
TEST_F(StateKeeperTest, NoUsableFileMeansTheDefaultRecord) {
    const std::pair<const char*, std::function<void(StateKeeperTest&)>> cases[] = {
        {"missing", [](StateKeeperTest&) {}},
        {"empty", [](StateKeeperTest& t) { t.writeStateBytes(""); }},
        {"cut to 100 bytes", [](StateKeeperTest& t) { t.writeStateBytes(std::string(100, '\x07')); }},
        {"one byte short", [](StateKeeperTest& t) { t.writeStateBytes(std::string(11491, '\x07')); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        ShellState fresh;
        fresh.StartupDirectory = state.StartupDirectory;
        FakeStateHost freshHost{fresh};
        make(*this);
        RestoreState(fresh, freshHost);
        EXPECT_EQ(fresh.session.chip(), ChipRecord{});
        // The default chip is still applied, exactly once, so the host is set up even when nothing
        // was stored.
        ASSERT_EQ(freshHost.applied.size(), 1u);
        EXPECT_EQ(freshHost.applied[0], ChipRecord{});
        EXPECT_EQ(fresh.settings, OperatorSettings::defaults());
        EXPECT_EQ(freshHost.openedPorts, std::vector<int>{1});
        // A missing or short file is not a refused chip, so the operator gets no rejection.
        EXPECT_TRUE(freshHost.rejections.empty());
        EXPECT_EQ(fs::current_path(), root() / "start");
    }
}

TEST_F(StateKeeperTest, FirstRunWritesOneRecordWhoseSettingsBeginWithFourOnes) {
    RestoreState(state, host);
    fs::current_path(root());  // a file dialog went elsewhere
    // The current directory goes into the record, but the file itself goes to the start-up folder.
    // With the process standing in root, the two cannot be confused.
    SaveState(state);
    const std::string bytes = stateBytes();
    ASSERT_EQ(bytes.size(), 11492u);
    // The record is 10960 bytes of chip, 256 of configuration text, 256 of directory and 20 of
    // settings, 11492 in all. The settings therefore start at 11472, and only the directory in
    // between may differ from the fixed pattern.
    EXPECT_EQ(bytes.substr(11472, 4), std::string(4, '\x01'));
    EXPECT_EQ(bytes.substr(11476), std::string(16, '\0'));
    EXPECT_EQ(bytes.substr(0, 10960 + 256), std::string(10960 + 256, '\0'));
    EXPECT_EQ(StateRecord::fromBytes(std::span<const std::uint8_t, 11492>(
                                         reinterpret_cast<const std::uint8_t*>(bytes.data()), 11492))
                  .directory,
              cp1251::fromFsPath(root()));
    // SaveState leaves the process in the start-up folder, not where it found it.
    EXPECT_EQ(fs::current_path(), root() / "start");
    EXPECT_FALSE(fs::exists(root() / "start" / "Brisel18.ini.new"));
}

TEST_F(StateKeeperTest, EveryFieldComesBackIncludingConfigurationWordsAndReservedBytes) {
    // A Cyrillic folder name makes the directory go through the cp1251 conversion both ways, which
    // a plain ASCII name would not show.
    const fs::path firmware = root() / cp1251::toFsPath("Прошивки"_w);
    fs::create_directory(firmware);
    {
        // The saving side has a state and host of its own, so only the file can carry values over
        // to the restore below.
        ShellState before;
        before.StartupDirectory = state.StartupDirectory;
        before.settings = {5, 0, 1, 0, {1, 1, 0, 0, 1, 0}, {0x5A, 0xA5}, 3, 1};
        FakeStateHost beforeHost{before};
        // The chip goes in before the edits, because the edited words belong to its configuration
        // area.
        beforeHost.applyChip(starterChip("PIC18F452"));
        before.session.config().editWord(0, 0x2200);
        before.session.config().editWord(6, 0x4000);
        fs::current_path(firmware);
        SaveState(before);
    }
    ASSERT_EQ(stateBytes().size(), 11492u);

    // The save left the process in the start-up folder, so finding it in the firmware folder
    // afterwards proves that the restore went there.
    RestoreState(state, host);
    EXPECT_EQ(state.session.chip(), starterChip("PIC18F452"));
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0], state.session.chip());
    const OperatorSettings expected{5, 0, 1, 0, {1, 1, 0, 0, 1, 0}, {0x5A, 0xA5}, 3, 1};
    EXPECT_EQ(state.settings, expected);
    // Word 0 comes back limited to the bits of CfgMask. Word 1 was never edited and so still
    // equals its full mask.
    EXPECT_EQ(state.session.config().word(0), 0x2200 & state.session.chip().CfgMask);
    EXPECT_EQ(state.session.config().word(6), 0x4000);
    EXPECT_EQ(state.session.config().word(1), state.session.config().mask());
    EXPECT_EQ(host.openedPorts, std::vector<int>{5});
    EXPECT_EQ(fs::current_path(), firmware);

    // Saved again unchanged, the file is the same byte for byte.
    const std::string first = stateBytes();
    // The restore moved the process back to the firmware folder, so this save stores the same
    // directory again. From another folder the bytes would differ.
    SaveState(state);
    EXPECT_EQ(stateBytes(), first);
}

TEST_F(StateKeeperTest, APortOutsideOneToTenBecomesCom1AndIsStoredSo) {
    // 0 and 11 lie just outside the valid range, and 255 is the largest value the byte can hold.
    for (std::uint8_t port : {std::uint8_t{0}, std::uint8_t{11}, std::uint8_t{255}}) {
        SCOPED_TRACE(int(port));
        StateRecord record = StateRecord::defaults();
        record.settings.PortNumber = port;
        writeRecord(record);
        ShellState restored;
        restored.StartupDirectory = state.StartupDirectory;
        FakeStateHost restoredHost{restored};
        restoredHost.portOpens = false;  // a port that fails changes nothing else
        RestoreState(restored, restoredHost);
        EXPECT_EQ(restoredHost.openedPorts, std::vector<int>{1});
        EXPECT_EQ(restored.settings.PortNumber, 1);
        SaveState(restored);
        // Byte 11472 is the first of the settings, the port number. The correction must reach the
        // file as well as the memory.
        EXPECT_EQ(stateBytes()[11472], '\x01');
    }
}

TEST_F(StateKeeperTest, AStoredDirectoryThatIsGoneLeavesTheStartupDirectory) {
    StateRecord record = StateRecord::defaults();
    record.directory = cp1251::fromFsPath(root() / "gone");
    writeRecord(record);
    RestoreState(state, host);
    EXPECT_EQ(fs::current_path(), root() / "start");
    // A lost directory does not end the restore: the port is still opened afterwards.
    EXPECT_EQ(host.openedPorts, std::vector<int>{1});
}

TEST_F(StateKeeperTest, ConfigurationTextThatNoLongerFitsIsIgnored) {
    StateRecord record = StateRecord::defaults();
    const ChipRecord chip = starterChip("PIC16F84A");
    record.chip = chip.toBytes();
    record.configText = "0030001234";  // a word outside the area
    writeRecord(record);
    RestoreState(state, host);
    EXPECT_EQ(state.session.chip(), chip);
    // The text is dropped but the chip stays, with word 0 at the chip's mask as if no text had
    // been stored.
    EXPECT_EQ(state.session.config().word(0), chip.CfgMask);
    EXPECT_EQ(host.openedPorts, std::vector<int>{1});
}

// This differs from a missing file, where the default record is applied and port 1 opened. Here
// the host is not called at all, and saving must not create the folder.
TEST_F(StateKeeperTest, AnUnreachableStartupDirectoryRestoresAndSavesNothing) {
    state.StartupDirectory = cp1251::fromFsPath(root() / "gone");
    RestoreState(state, host);
    EXPECT_TRUE(host.applied.empty());
    EXPECT_TRUE(host.openedPorts.empty());
    SaveState(state);
    EXPECT_FALSE(fs::exists(root() / "gone"));
}

TEST_F(StateKeeperTest, AChipWithAbsurdAreasIsRefusedForTheZeroRecord) {
    ChipRecord chip = starterChip("PIC16F877A");
    // As a signed 32-bit number this is -16.
    chip.ProgSize = 0xFFFFFFF0;  // negative
    StateRecord record = StateRecord::defaults();
    record.chip = chip.toBytes();
    // This text was meant for the refused chip, so the restore has to cope with it while the zero
    // record is in place.
    record.configText = "0020073FF1";
    record.settings.PortNumber = 4;
    writeRecord(record);
    RestoreState(state, host);
    EXPECT_EQ(state.session.chip(), ChipRecord{});
    ASSERT_EQ(host.applied.size(), 1u);
    EXPECT_EQ(host.applied[0], ChipRecord{});
    ASSERT_EQ(host.rejections.size(), 1u);
    // The operator sees the very text that areaError gives for the stored record.
    EXPECT_EQ(host.rejections[0], chip.areaError());
    EXPECT_EQ(host.openedPorts, std::vector<int>{4});  // the rest of the restore goes on
}

// Whatever the file holds, the restore ends with a usable port number and
// a chip whose areas the models could be set up for.
TEST_F(StateKeeperTest, RandomRecordsDoNotCrash) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(18);
    std::string bytes(11492, '\0');
    for (int round = 0; round < 100; ++round) {
        for (char& b : bytes) b = static_cast<char>(random());
        // Of each four rounds, the first starts from PIC16F84A and the third from PIC18F452. The
        // other two stay wholly random.
        if (round % 2 == 0) {
            // Mostly sane areas, so that the models are really set up.
            const ChipRecord chip = starterChip(round % 4 == 0 ? "PIC16F84A" : "PIC18F452");
            const auto good = chip.toBytes();
            // Only the first 132 bytes are made good. The rest of the chip, both texts and the
            // settings stay random even in these rounds.
            std::copy(good.begin(), good.begin() + 132, bytes.begin());
        }
        writeStateBytes(bytes);
        ShellState restored;
        restored.StartupDirectory = state.StartupDirectory;
        FakeStateHost restoredHost{restored};
        RestoreState(restored, restoredHost);
        ASSERT_EQ(restoredHost.openedPorts.size(), 1u);
        EXPECT_GE(restoredHost.openedPorts[0], 1);
        EXPECT_LE(restoredHost.openedPorts[0], 10);
        EXPECT_TRUE(restored.session.chip().areaError().empty());
        // A random directory text could have moved the process, so each round starts again from
        // the same place.
        fs::current_path(root() / "start");
    }
}

}  // namespace
