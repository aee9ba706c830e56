#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "failingfilesystem.h"
#include "files/filesystem.h"
#include "production/serialjournal.h"
#include "production/serialnumbers.h"
#include "scratchdir.h"

namespace {
std::string fileText(const std::string& path) { return ScratchDir::read(path); }

std::optional<SerialNumbers> openNumbers(const std::string& path, std::optional<std::uint64_t> first,
                                         std::string& error, FileSystem& fileSystem = platformFileSystem()) {
    return SerialNumbers::fromFile(fileSystem, path, first, 1000, error);
}

SerialAccount accountOf(const std::string& counter) {
    return accountSerials(fileText(counter + ".journal"), std::stoull(fileText(counter)));
}

// The counter is past a number before the number is handed out: a unit
// cut off after take() leaves the number used, never given again.
TEST(SerialNumbersTest, TheCounterIsPastANumberBeforeAnyoneHasIt) {
    ScratchDir dir;
    const std::string path = dir.file("serial.txt");
    std::string error;
    std::optional<SerialNumbers> numbers = openNumbers(path, 100, error);
    ASSERT_TRUE(numbers) << error;
    EXPECT_EQ(fileText(path), "100\n");

    EXPECT_EQ(numbers->take("COM1", error), 100u);
    EXPECT_EQ(fileText(path), "101\n");
    EXPECT_TRUE(numbers->passed(100, "COM1", error));
    EXPECT_EQ(numbers->take("COM1", error), 101u);
    // A failed unit's number goes to the next unit, and back into the
    // counter while it is the highest out.
    EXPECT_TRUE(numbers->failed(101, "COM1", {}, error));
    EXPECT_EQ(fileText(path), "101\n");
    EXPECT_EQ(numbers->take("COM2", error), 101u);
    EXPECT_EQ(numbers->take("COM1", error), 102u);
    EXPECT_EQ(fileText(path), "103\n");
    EXPECT_TRUE(numbers->passed(101, "COM2", error));
    // 102's unit is cut off here: no end is written.
    numbers.reset();

    // The next run goes on past it; its START no longer counts.
    std::optional<SerialNumbers> again = openNumbers(path, 5, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->take("COM1", error), 103u);
    EXPECT_TRUE(again->passed(103, "COM1", error));
    const SerialAccount account = accountOf(path);
    EXPECT_EQ(account.passed, 3u);
    ASSERT_EQ(account.unexplained.size(), 1u);
    EXPECT_EQ(account.unexplained[0].serial, 102u);
    EXPECT_EQ(account.unexplained[0].port, "COM1");
}

TEST(SerialNumbersTest, AFailedLowerNumberGoesFirstAndStaysUnusedWhenNotTakenAgain) {
    ScratchDir dir;
    const std::string path = dir.file("serial.txt");
    std::string error;
    std::optional<SerialNumbers> numbers = openNumbers(path, 1, error);
    ASSERT_TRUE(numbers) << error;
    const auto a = numbers->take("COM1", error);
    const auto b = numbers->take("COM2", error);
    numbers->failed(*a, "COM1", {}, error);
    EXPECT_TRUE(numbers->passed(*b, "COM2", error));
    EXPECT_EQ(numbers->nextUnused(), 3u);
    EXPECT_EQ(numbers->take("COM1", error), 1u);  // the failed one first
    EXPECT_EQ(numbers->take("COM1", error), 3u);
    numbers->failed(1, "COM1", {}, error);
    numbers->passed(3, "COM1", error);
    numbers.reset();
    const SerialAccount account = accountOf(path);
    EXPECT_EQ(account.unused, std::vector<std::uint64_t>{1});
    EXPECT_TRUE(account.unexplained.empty());
}

TEST(SerialNumbersTest, RunsOutPastTheLargest) {
    SerialNumbers numbers(0xFE, 0xFF);
    std::string error;
    EXPECT_EQ(numbers.take("COM1", error), 0xFEu);
    EXPECT_EQ(numbers.take("COM1", error), 0xFFu);
    EXPECT_EQ(numbers.take("COM1", error), std::nullopt);
    EXPECT_NE(error.find("run out"), std::string::npos);
}

TEST(SerialNumbersTest, BadFilesAreRefused) {
    ScratchDir dir;
    std::string error;
    ScratchDir::write(dir.file("text.txt"), "next one\n");
    EXPECT_FALSE(openNumbers(dir.file("text.txt"), 1, error));
    EXPECT_NE(error.find("holds no serial number"), std::string::npos);
    EXPECT_FALSE(openNumbers(dir.file("missing.txt"), std::nullopt, error));
    EXPECT_NE(error.find("give --serial START"), std::string::npos);
    EXPECT_FALSE(openNumbers(dir.file("no/such/folder.txt"), 1, error));
    // One owner at a time: a second opener is refused while the first runs.
    std::optional<SerialNumbers> first = openNumbers(dir.file("serial.txt"), 1, error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(openNumbers(dir.file("serial.txt"), 1, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
}

// A counter that cannot be rewritten (a full disk) keeps the unit from
// starting: the number is not handed out and the file holds what it held.
TEST(SerialNumbersTest, ACounterThatCannotBeWrittenStartsNoUnit) {
    ScratchDir dir;
    const std::string path = dir.file("serial.txt");
    ScratchDir::write(path, "7\n");
    chipdbtest::FailingFileSystem fileSystem;
    std::string error;
    std::optional<SerialNumbers> numbers = openNumbers(path, std::nullopt, error, fileSystem);
    ASSERT_TRUE(numbers) << error;
    fileSystem.failAt = chipdbtest::Step::kSync;
    EXPECT_EQ(numbers->take("COM1", error), std::nullopt);
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_EQ(fileText(path), "7\n");
    fileSystem.failAt = chipdbtest::Step::kNone;
    EXPECT_EQ(numbers->take("COM1", error), 7u);
    numbers->passed(7, "COM1", error);
    numbers.reset();
    const SerialAccount account = accountOf(path);
    EXPECT_EQ(account.passed, 1u);
    EXPECT_TRUE(account.unexplained.empty());
}

// The counter given as a link is the file the link names: the link stays,
// and a run through the target goes on from the same number.
TEST(SerialNumbersTest, ALinkedCounterWritesTheFileItNames) {
    ScratchDir dir;
    const std::string target = dir.file("real.txt");
    ScratchDir::write(target, "40\n");
    std::filesystem::create_symlink("real.txt", dir.file("link.txt"));
    std::string error;
    {
        std::optional<SerialNumbers> numbers = openNumbers(dir.file("link.txt"), std::nullopt, error);
        ASSERT_TRUE(numbers) << error;
        EXPECT_EQ(numbers->take("COM1", error), 40u);
        numbers->passed(40, "COM1", error);
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(fileText(target), "41\n");
    std::optional<SerialNumbers> direct = openNumbers(target, std::nullopt, error);
    ASSERT_TRUE(direct) << error;
    EXPECT_EQ(direct->take("COM1", error), 41u);
}

TEST(SerialNumbersTest, PortsTakingAtOnceNeverShareANumber) {
    ScratchDir dir;
    std::string error;
    std::optional<SerialNumbers> numbers =
        SerialNumbers::fromFile(platformFileSystem(), dir.file("serial.txt"), 1, 1'000'000, error);
    ASSERT_TRUE(numbers) << error;
    constexpr int kPorts = 4;
    constexpr int kUnits = 50;
    std::vector<std::vector<std::uint64_t>> passed(kPorts);
    std::vector<std::thread> ports;
    for (int p = 0; p < kPorts; ++p)
        ports.emplace_back([&, p] {
            std::string why;
            const std::string port = "COM" + std::to_string(p + 1);
            for (int u = 0; u < kUnits; ++u) {
                const std::uint64_t n = *numbers->take(port, why);
                if ((u + p) % 3 == 0) {
                    numbers->failed(n, port, {}, why);
                } else {
                    numbers->passed(n, port, why);
                    passed[static_cast<std::size_t>(p)].push_back(n);
                }
            }
        });
    for (std::thread& t : ports) t.join();
    std::set<std::uint64_t> all;
    std::size_t count = 0;
    for (const auto& list : passed) {
        all.insert(list.begin(), list.end());
        count += list.size();
    }
    EXPECT_EQ(all.size(), count);
    EXPECT_LT(*all.rbegin(), numbers->nextUnused());
    const std::uint64_t next = numbers->nextUnused();
    numbers.reset();
    const SerialAccount account = accountSerials(fileText(dir.file("serial.txt.journal")), next);
    EXPECT_EQ(account.passed, count);
    EXPECT_TRUE(account.unexplained.empty());
}
}  // namespace
