// The platform's files behind FileSystem: the gathered copy that the save
// rests on, positioned reads, and what replace and remove leave behind.

#include "files/filesystem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chipdbtestfiles.h"

namespace {

using chipdbtest::readFile;
using chipdbtest::writeFile;
using Piece = File::Piece;

std::string randomBytes(std::size_t size) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Pieces cross the 1 MB copy buffer in every way: larger than it, ending on
// its edge, many small ones filling it, and a source that ends early.
TEST(FileTest, CopyFromGathersPiecesLikeAReferenceCopy) {
    constexpr std::uint64_t kMb = 1 << 20;
    const std::string source = randomBytes(3 * kMb + 123);
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        bool sourceEndsEarly;
    };
    std::vector<Piece> small;
    for (std::uint64_t i = 0; i < 300; ++i) small.push_back({(i * 7919) % (3 * kMb), 10960});
    const Case cases[] = {
        {"nothing", {}, false},
        {"the whole file in one piece", {{0, source.size()}}, false},
        {"larger than the buffer, then out of order", {{kMb / 2, 2 * kMb}, {5, 100}, {0, kMb}}, false},
        {"exactly the buffer", {{17, kMb}}, false},
        {"many records far apart", small, false},
        {"past the end", {{10, 20}, {source.size() - 50, 200}, {0, 10}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chipdbtest::TempFolder dir;
        writeFile(dir / "in", source);
        std::string expected;
        for (const Piece& p : c.pieces) {
            if (p.offset >= source.size()) break;
            expected += source.substr(p.offset, p.size);
            if (p.offset + p.size > source.size()) break;
        }
        auto& fs = platformFileSystem();
        const auto in = fs.openRead(dir / "in");
        const auto out = fs.create(dir / "out");
        ASSERT_TRUE(in && out);
        EXPECT_EQ(out->copyFrom(*in, c.pieces), static_cast<std::int64_t>(expected.size()));
        EXPECT_TRUE(out->flush() && out->sync() && out->close());
        EXPECT_EQ(readFile(dir / "out"), expected);
    }
}

TEST(FileTest, ReadAtLeavesTheReadPositionAlone) {
    chipdbtest::TempFolder dir;
    writeFile(dir / "f", "0123456789");
    const auto file = platformFileSystem().openRead(dir / "f");
    ASSERT_TRUE(file);
    std::vector<std::uint8_t> two(2), four(4);
    EXPECT_EQ(file->read(two), 2);
    EXPECT_EQ(file->readAt(6, four), 4);
    EXPECT_EQ(std::string(four.begin(), four.end()), "6789");
    EXPECT_EQ(file->readAt(8, four), 2);  // the end of the file is a short count
    EXPECT_EQ(file->read(two), 2);
    EXPECT_EQ(std::string(two.begin(), two.end()), "23");
    EXPECT_EQ(file->size(), 10);
    EXPECT_EQ(file->read(four), 4);
    EXPECT_EQ(file->read(four), 2);
    EXPECT_EQ(file->read(four), 0);
}

TEST(FileSystemTest, OpenReplaceAndRemove) {
    chipdbtest::TempFolder dir;
    auto& fs = platformFileSystem();
    EXPECT_EQ(fs.openRead(dir / "missing"), nullptr);
    EXPECT_EQ(fs.openRead(dir.path()), nullptr);  // a folder is no database
    EXPECT_EQ(fs.create(dir / "no folder" / "f"), nullptr);

    writeFile(dir / "old", "old");
    writeFile(dir / "new", "new");
    EXPECT_TRUE(fs.replace(dir / "new", dir / "old"));
    EXPECT_EQ(readFile(dir / "old"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    EXPECT_FALSE(fs.replace(dir / "new", dir / "old"));
    EXPECT_EQ(readFile(dir / "old"), "new");

    EXPECT_TRUE(fs.remove(dir / "old"));
    EXPECT_FALSE(fs.remove(dir / "old"));
}

}  // namespace
