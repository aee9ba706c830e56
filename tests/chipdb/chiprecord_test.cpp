/*
 * Pins the byte layout of the 10960-byte chip block in both directions. Tables of offsets drive
 * the main tests: one field is set in an empty record, toBytes writes the block, the raw bytes are
 * inspected, and fromBytes must give the record back. Looking at raw offsets matters because a
 * round trip alone would also pass if writing and reading were wrong in the same way. The
 * remaining tests feed in blocks that toBytes would not produce, such as overlong lengths and
 * filled gaps, and check the rules for areas and the service flag. No state is shared between
 * tests.
 */
#include "chipdb/chiprecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

// Puts the value together byte by byte, so the byte order of the host plays no role: D4 C3 gives
// 0xD4 + (0xC3 << 8) = 0xC3D4. The width must not exceed 4. The cast comes before the shift
// because a byte would otherwise be promoted to signed int.
std::uint32_t readLe(const ChipRecord::Bytes& b, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// A string is a length byte followed by its characters, with no terminator. The length is used as
// found, so the text it describes must lie inside the block.
std::string readText(const ChipRecord::Bytes& b, std::size_t at) {
    return std::string(reinterpret_cast<const char*>(b.data() + at + 1), b[at]);
}

// The offsets leave gaps after narrow fields: ProgMask takes bytes 92 and 93, and DataStart begins
// at 96. Adding or widening a field must not move the ones after it.
TEST(ChipRecordTest, IntegerFieldsLandAtTheirOffsetsLittleEndian) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t width;
        std::function<void(ChipRecord&, std::uint32_t)> set;
    };
    // Distinct values with distinct bytes so a shifted or swapped field shows.
    const Case cases[] = {
        {"ProgType", 82, 1, [](ChipRecord& r, std::uint32_t v) { r.ProgType = static_cast<std::uint8_t>(v); }},
        {"ProgStart", 84, 4, [](ChipRecord& r, std::uint32_t v) { r.ProgStart = v; }},
        {"ProgSize", 88, 4, [](ChipRecord& r, std::uint32_t v) { r.ProgSize = v; }},
        {"ProgMask", 92, 2, [](ChipRecord& r, std::uint32_t v) { r.ProgMask = static_cast<std::uint16_t>(v); }},
        {"DataStart", 96, 4, [](ChipRecord& r, std::uint32_t v) { r.DataStart = v; }},
        {"DataSize", 100, 4, [](ChipRecord& r, std::uint32_t v) { r.DataSize = v; }},
        {"DataMask", 104, 2, [](ChipRecord& r, std::uint32_t v) { r.DataMask = static_cast<std::uint16_t>(v); }},
        {"IdStart", 108, 4, [](ChipRecord& r, std::uint32_t v) { r.IdStart = v; }},
        {"IdSize", 112, 1, [](ChipRecord& r, std::uint32_t v) { r.IdSize = static_cast<std::uint8_t>(v); }},
        {"IdMask", 114, 2, [](ChipRecord& r, std::uint32_t v) { r.IdMask = static_cast<std::uint16_t>(v); }},
        {"SignStart", 116, 4, [](ChipRecord& r, std::uint32_t v) { r.SignStart = v; }},
        {"SignSize", 120, 1, [](ChipRecord& r, std::uint32_t v) { r.SignSize = static_cast<std::uint8_t>(v); }},
        {"SignMask", 122, 2, [](ChipRecord& r, std::uint32_t v) { r.SignMask = static_cast<std::uint16_t>(v); }},
        {"CfgStart", 124, 4, [](ChipRecord& r, std::uint32_t v) { r.CfgStart = v; }},
        {"CfgSize", 128, 1, [](ChipRecord& r, std::uint32_t v) { r.CfgSize = static_cast<std::uint8_t>(v); }},
        {"CfgMask", 130, 2, [](ChipRecord& r, std::uint32_t v) { r.CfgMask = static_cast<std::uint16_t>(v); }},
        {"ParamCodes[0]", 8048, 1, [](ChipRecord& r, std::uint32_t v) { r.ParamCodes[0] = static_cast<std::uint8_t>(v); }},
        {"ParamCodes[15]", 8063, 1, [](ChipRecord& r, std::uint32_t v) { r.ParamCodes[15] = static_cast<std::uint8_t>(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No byte of these values is zero. The count of non-zero bytes below depends on that,
        // since a zero byte would make it fall short of the width.
        const std::uint32_t value = c.width == 4 ? 0xA1B2C3D4u : c.width == 2 ? 0xC3D4u : 0xD4u;
        ChipRecord r;
        c.set(r, value);
        const auto bytes = r.toBytes();
        EXPECT_EQ(readLe(bytes, c.offset, c.width), value);
        // Nothing else in the block is touched.
        std::size_t nonZero = 0;
        // The comparison adds 0 or 1 per byte. All other fields are at their defaults, so a
        // surplus means that a write spilled over.
        for (auto b : bytes) nonZero += b != 0;
        EXPECT_EQ(nonZero, c.width);
        EXPECT_EQ(ChipRecord::fromBytes(bytes), r);
    }
}

// Each string takes its capacity plus one length byte, and the arrays follow without gaps:
// EditorLines[99] starts at 132 + 99 * 71 = 7161 and ends where FunNames[0] begins, at 7232.
TEST(ChipRecordTest, StringFieldsLandAtTheirOffsetsAndAreCutToCapacity) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t capacity;
        // Returns a reference, so the same lambda fills both the record under test and the
        // expected one.
        std::function<std::string&(ChipRecord&)> field;
    };
    const Case cases[] = {
        {"ChipName", 0, 40, [](ChipRecord& r) -> std::string& { return r.ChipName; }},
        {"GroupName", 41, 40, [](ChipRecord& r) -> std::string& { return r.GroupName; }},
        {"EditorLines[0]", 132, 70, [](ChipRecord& r) -> std::string& { return r.EditorLines[0]; }},
        {"EditorLines[99]", 132 + 99 * 71, 70, [](ChipRecord& r) -> std::string& { return r.EditorLines[99]; }},
        {"FunNames[0]", 7232, 50, [](ChipRecord& r) -> std::string& { return r.FunNames[0]; }},
        {"FunNames[15]", 7232 + 15 * 51, 50, [](ChipRecord& r) -> std::string& { return r.FunNames[15]; }},
        {"ParamNotes[0]", 8064, 180, [](ChipRecord& r) -> std::string& { return r.ParamNotes[0]; }},
        // The last note ends exactly at the end of the block.
        {"ParamNotes[15]", 10960 - 181, 180, [](ChipRecord& r) -> std::string& { return r.ParamNotes[15]; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string full;
        // Five characters more than fit. The running alphabet makes text that starts one byte too
        // early or too late differ.
        for (std::size_t i = 0; i < c.capacity + 5; ++i) full += static_cast<char>('A' + i % 26);
        ChipRecord r;
        c.field(r) = full;
        const auto bytes = r.toBytes();
        // The length byte must hold the shortened length; the full one would make a reader run
        // into the next field.
        EXPECT_EQ(bytes[c.offset], c.capacity);
        EXPECT_EQ(readText(bytes, c.offset), full.substr(0, c.capacity));
        const ChipRecord back = ChipRecord::fromBytes(bytes);
        ChipRecord expected;
        c.field(expected) = full.substr(0, c.capacity);
        EXPECT_EQ(back, expected);
    }
}

TEST(ChipRecordTest, OverlongLengthByteIsReadAsCapacity) {
    ChipRecord::Bytes bytes{};
    bytes[0] = 255;  // ChipName claims more than its 40 characters
    // Fills bytes 1 to 82, which includes GroupName's length at 41 and ProgType at 82. Both are
    // set afterwards, so the loop has to come first.
    for (std::size_t i = 1; i <= 41 + 41; ++i) bytes[i] = 'n';
    bytes[41] = 200;  // GroupName too; the next field starts at 82
    bytes[82] = 0x02;
    // The note's characters start at 10780, so 181 of them would reach index 10960, one past the
    // end of the block.
    bytes[10960 - 181] = 181;  // last note, one past its capacity
    for (std::size_t i = 10960 - 180; i < 10960; ++i) bytes[i] = 'z';
    const ChipRecord r = ChipRecord::fromBytes(bytes);
    EXPECT_EQ(r.ChipName, std::string(40, 'n'));
    EXPECT_EQ(r.GroupName.size(), 40u);
    EXPECT_EQ(r.ProgType, 0x02);
    EXPECT_EQ(r.ParamNotes[15], std::string(180, 'z'));
}

// Defaults and zero bytes mean the same thing, in both directions; a field with a non-zero default
// would break this.
TEST(ChipRecordTest, AllZeroBlockIsAnEmptyRecord) {
    const ChipRecord::Bytes zero{};
    const ChipRecord r = ChipRecord::fromBytes(zero);
    EXPECT_EQ(r, ChipRecord{});
    EXPECT_FALSE(r.hasProgArea() || r.hasDataArea() || r.hasIdArea() || r.hasSignArea() || r.hasCfgArea());
    EXPECT_FALSE(r.isService());
    EXPECT_EQ(r.toBytes(), zero);
}

TEST(ChipRecordTest, AreaPresenceAndServiceFlag) {
    ChipRecord r;
    r.ProgStart = 0x100;
    r.ProgMask = 0x3FFF;
    EXPECT_FALSE(r.hasProgArea());  // size 0: start and mask play no role
    // As a signed 32-bit number this is -2147483648, and an area is present only when its size is
    // above zero.
    r.ProgSize = 0x80000000u;        // negative as a signed size
    EXPECT_FALSE(r.hasProgArea());
    r.ProgSize = 1;
    EXPECT_TRUE(r.hasProgArea());
    r.ProgType = 255;
    EXPECT_TRUE(r.isService());
    // 0x0100 is the smallest mask that needs a second byte, 0x00FF the largest that fits in one.
    EXPECT_TRUE(ChipRecord::isWideMask(0x0100));
    EXPECT_FALSE(ChipRecord::isWideMask(0x00FF));
}

TEST(ChipRecordTest, ReservedBytesAndStringTailsAreIgnoredWhenRead) {
    ChipRecord r;
    r.ChipName = "PIC16F84A";
    r.CfgSize = 30;  // beyond what the grid accepts: stored unchanged
    auto bytes = r.toBytes();
    // These are the gaps between the fields of the offset table, for instance 83 between ProgType
    // at 82 and ProgStart at 84.
    for (std::size_t at : {83u, 94u, 95u, 106u, 107u, 113u, 121u, 129u}) bytes[at] = 0xEE;
    // The name has 9 characters in bytes 1 to 9, so byte 20 lies within its room of 40 but beyond
    // its length.
    bytes[20] = 'Q';  // after the name's length
    EXPECT_EQ(ChipRecord::fromBytes(bytes), r);
}

}  // namespace
