/*
 * Pins the helpers for numbers, case, spaces, paths and data text. The number readers share one
 * table, and each case compares the value together with the error flag, so what is left in value
 * after bad input is part of the contract. The other tests call their helpers directly.
 */
#include "text/hextext.h"

#include <gtest/gtest.h>

namespace {
using Reader = ParsedValue (*)(std::string_view);

struct ReadCase {
    const char* name;
    Reader read;
    const char* text;
    std::uint32_t value;
    bool error;
};

// Digits are taken from the right and reading stops at the first bad one, keeping the value so
// far: G1 gives 1 with an error, 1G gives 0. Digits past 32 bits drop off without an error, yet a
// bad character beyond them is still found. A final h or b picks the base before any digit is
// read, so 1B is binary 1, not 1Bh.
const ReadCase kReadCases[] = {
    {"hex empty", HexToValue, "", 0, false},
    {"dec empty", DecToValue, "", 0, true},
    {"bin empty", BinToValue, "", 0, false},
    {"hex mixed case", HexToValue, "3fFf", 0x3FFF, false},
    {"hex bad first", HexToValue, "1G", 0, true},
    {"hex bad last", HexToValue, "G1", 1, true},
    {"hex nine digits", HexToValue, "123456789", 0x23456789, false},
    {"hex bad far left", HexToValue, "Z123456789", 0x23456789, true},
    {"hex no prefix", HexToValue, "0x10", 0x10, true},
    {"hex space", HexToValue, "1 2", 2, true},
    {"dec", DecToValue, "4294967295", 0xFFFFFFFF, false},
    {"dec wraps", DecToValue, "4294967296", 0, false},
    {"dec minus", DecToValue, "-5", 5, true},
    {"bin", BinToValue, "101", 5, false},
    {"bin bad", BinToValue, "121", 1, true},
    {"number h", NumberToValue, "0Bh", 11, false},
    {"number H", NumberToValue, "0BH", 11, false},
    {"number B is binary", NumberToValue, "1B", 1, false},
    {"number b", NumberToValue, "101b", 5, false},
    {"number d", NumberToValue, "12d", 12, false},
    {"number plain", NumberToValue, "12", 12, false},
    {"number hex without h", NumberToValue, "1F", 0, true},
    {"number h alone", NumberToValue, "h", 0, false},
    {"number d alone", NumberToValue, "d", 0, true},
};

class NumberReaders : public testing::TestWithParam<ReadCase> {};

TEST_P(NumberReaders, ReadFromTheRight) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(c.read(c.text), (ParsedValue{c.value, c.error})) << c.text;
}

INSTANTIATE_TEST_SUITE_P(All, NumberReaders, testing::ValuesIn(kReadCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest takes only letters, digits and underscores in these names and wants them unique,
    // so two cases must differ in more than punctuation.
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
}  // namespace

TEST(ValueToHex, WidthIsAMinimumNeverATruncation) {
    EXPECT_EQ(ValueToHex(0, 0), "0");
    EXPECT_EQ(ValueToHex(0x2007, 6), "002007");
    EXPECT_EQ(ValueToHex(0x12345, 4), "12345");
    EXPECT_EQ(ValueToHex(0xFFFFFFFF, 2), "FFFFFFFF");
    EXPECT_EQ(ValueToHex(0xab, 0), "AB");
    std::string out = "x";
    AppendHex(out, 0x3f, 4);
    EXPECT_EQ(out, "x003F");
    // The address one past the last word keeps its carry; the text it leads
    // then has a shape no DataText reader takes.
    out.clear();
    AppendHex(out, 0x1000000, 6);
    EXPECT_EQ(out, "1000000");
    // Seven digits of address and four of data make 11, while the shape needs six and then whole
    // groups of four.
    AppendHex(out, 0x3FFF, 4);
    EXPECT_FALSE(DataTextAddress(out));
    out.clear();
    AppendHex(out, 0xFFFFFFFF, 6);
    EXPECT_EQ(out, "FFFFFFFF");
}

TEST(TextHelpers, SpacesAndCase) {
    EXPECT_EQ(TrimSpaces("    "), "");
    EXPECT_EQ(TrimSpaces("\t a b \t"), "\t a b \t");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(RemoveSpaces(" 1 2\t3 "), "12\t3");
    EXPECT_EQ(LowerChar('\xDF'), '\xFF');  // Я -> я
    // The other letters tested here change case by 0x20; Ё at 0xA8 and ё at 0xB8 lie 0x10 apart
    // and are left alone both ways.
    EXPECT_EQ(LowerChar('\xA8'), '\xA8');  // Ё stays
    EXPECT_EQ(UpperChar('\xE0'), '\xC0');
    EXPECT_EQ(UpperChar('\xB8'), '\xB8');
    EXPECT_EQ(LowerText("AbC\xC0\xC1"), "abc\xE0\xE1");
}

TEST(Paths, SplitAndExtension) {
    const std::string sep(1, kPathSeparator);
    const std::string folder = sep + "dir.old" + sep;
    EXPECT_EQ(FileExtension(folder + "File.HEX"), "hex");
    // With no dot in the file name the whole name comes back; the dot in dir.old belongs to the
    // folder and does not count.
    EXPECT_EQ(FileExtension(folder + "file"), "file");
    EXPECT_EQ(FileExtension("a.b.BIN"), "bin");
    EXPECT_EQ(FileExtension(""), "");
    EXPECT_EQ(FileExtension(folder), "");
    const PathParts parts = SplitPath(folder + "x.hex");
    EXPECT_EQ(parts.folder, folder);
    EXPECT_EQ(parts.name, "x.hex");
    EXPECT_EQ(SplitPath("plain").folder, "");
}

TEST(DataTextShape, NeedsAWordAndWholeWords) {
    EXPECT_FALSE(isDataTextShape("000000"));
    EXPECT_FALSE(isDataTextShape("000000123"));
    EXPECT_TRUE(isDataTextShape("0000001234"));
    EXPECT_FALSE(isDataTextShape("00000012345"));
    EXPECT_TRUE(isDataTextShape("00000012345678"));
}
