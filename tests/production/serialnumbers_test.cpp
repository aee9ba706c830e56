#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "failingfilesystem.h"
#include "files/filesystem.h"
#include "production/serialnumbers.h"
#include "scratchdir.h"

namespace {
std::string fileText(const std::string& path) { return ScratchDir::read(path); }

TEST(SerialNumbersTest, FailedNumberGoesToTheNextUnitAndTheFileHoldsTheNextUnused) {
    ScratchDir dir;
    const std::string path = dir.file("serial.txt");
    std::string error;
    std::optional<SerialNumbers> numbers = SerialNumbers::fromFile(platformFileSystem(), path, 100, 1000, error);
    ASSERT_TRUE(numbers) << error;
    EXPECT_EQ(fileText(path), "100\n");

    EXPECT_EQ(numbers->take(), 100u);
    EXPECT_TRUE(numbers->passed(100, error));
    EXPECT_EQ(numbers->take(), 101u);
    numbers->failed(101);
    EXPECT_EQ(numbers->take(), 101u);
    EXPECT_TRUE(numbers->passed(101, error));
    EXPECT_EQ(fileText(path), "102\n");

    // The next run goes on from the file; its START no longer counts.
    std::optional<SerialNumbers> again = SerialNumbers::fromFile(platformFileSystem(), path, 5, 1000, error);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->take(), 102u);
}

TEST(SerialNumbersTest, APassAfterAFailedLowerNumberKeepsTheFileAboveBoth) {
    SerialNumbers numbers(1, 1000);
    std::string error;
    const auto a = numbers.take();
    const auto b = numbers.take();
    numbers.failed(*a);
    EXPECT_TRUE(numbers.passed(*b, error));
    EXPECT_EQ(numbers.nextUnused(), 3u);
    EXPECT_EQ(numbers.take(), 1u);  // the failed one first
    EXPECT_EQ(numbers.take(), 3u);
}

TEST(SerialNumbersTest, RunsOutPastTheLargest) {
    SerialNumbers numbers(0xFE, 0xFF);
    EXPECT_EQ(numbers.take(), 0xFEu);
    EXPECT_EQ(numbers.take(), 0xFFu);
    EXPECT_EQ(numbers.take(), std::nullopt);
}

TEST(SerialNumbersTest, BadFilesAreRefused) {
    ScratchDir dir;
    std::string error;
    ScratchDir::write(dir.file("text.txt"), "twelve\n");
    EXPECT_FALSE(SerialNumbers::fromFile(platformFileSystem(), dir.file("text.txt"), 1, 99, error));
    EXPECT_NE(error.find("holds no serial number"), std::string::npos);
    EXPECT_FALSE(SerialNumbers::fromFile(platformFileSystem(), dir.file("missing.txt"), std::nullopt, 99, error));
    EXPECT_NE(error.find("give --serial START"), std::string::npos);
    EXPECT_FALSE(SerialNumbers::fromFile(platformFileSystem(), dir.file("no/such/folder.txt"), 1, 99, error));
}

TEST(SerialNumbersTest, AFailedRewriteLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.file("serial.txt");
    ScratchDir::write(path, "7\n");
    chipdbtest::FailingFileSystem fileSystem;
    std::string error;
    std::optional<SerialNumbers> numbers = SerialNumbers::fromFile(fileSystem, path, std::nullopt, 99, error);
    ASSERT_TRUE(numbers);
    fileSystem.failAt = chipdbtest::Step::kSync;
    EXPECT_FALSE(numbers->passed(*numbers->take(), error));
    EXPECT_NE(error.find("the next number is 8"), std::string::npos);
    EXPECT_EQ(fileText(path), "7\n");
}

TEST(SerialNumbersTest, PortsTakingAtOnceNeverShareANumber) {
    SerialNumbers numbers(1, 1'000'000);
    constexpr int kPorts = 4;
    constexpr int kUnits = 500;
    std::vector<std::vector<std::uint64_t>> passed(kPorts);
    std::vector<std::thread> ports;
    for (int p = 0; p < kPorts; ++p)
        ports.emplace_back([&, p] {
            std::string error;
            for (int u = 0; u < kUnits; ++u) {
                const std::uint64_t n = *numbers.take();
                if ((u + p) % 3 == 0) {
                    numbers.failed(n);
                } else {
                    numbers.passed(n, error);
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
    EXPECT_EQ(numbers.nextUnused(), *all.rbegin() + 1);
}
}  // namespace
