/*
 * Checks the two conversions between a data block's text and its payload, both written as hex
 * digits. The text is a 6-digit address followed by 4-digit words; the payload puts a 2-digit
 * format after the address, and its values are 2 digits long in format 1 and 4 in format 2. One
 * table covers each direction, and a last test feeds the result of encoding into decoding.
 */
#include "link/blockpayload.h"

#include <gtest/gtest.h>

namespace {

TEST(BlockPayload, EncodeBlock) {
    const struct {
        const char* name;
        std::string text;
        int format;
        bool ok;
        std::string payload;
    } cases[] = {
        {"format 2", "0000003FFF0123", 2, true, "000000023FFF0123"},
        {"format 1 keeps the low byte", "000010FFAA", 1, true, "00001001AA"},
        {"format 1 drops the high byte unchecked", "000010ZZAA", 1, true, "00001001AA"},
        {"format 2 checks every digit", "000010ZZAA", 2, false, ""},
        {"format 1 checks the low byte", "00001000AZ", 1, false, ""},
        {"format 3", "000010FFAA", 3, false, ""},
        {"no word", "000010", 2, false, ""},
        {"half a word", "000010FFAA12", 2, false, ""},
        {"address not hex", "00G010FFAA", 2, false, ""},
    };
    for (const auto& c : cases) {
        // Starts non-empty so that a refused block, whose expected payload is empty, shows that
        // EncodeBlock clears the output.
        std::string payload = "stale";
        EXPECT_EQ(EncodeBlock(c.text, c.format, payload), c.ok) << c.name;
        EXPECT_EQ(payload, c.payload) << c.name;
    }
}

TEST(BlockPayload, DecodeBlock) {
    const struct {
        const char* name;
        std::string payload;
        bool ok;
        std::string text;
    } cases[] = {
        {"format 1", "00001001AA", true, "00001000AA"},
        {"format 2", "000000023FFF0123", true, "0000003FFF0123"},
        {"lower case comes out upper", "00abcd02beef", true, "00ABCDBEEF"},
        {"9 digits", "000010010", false, ""},
        {"header only", "00001001", false, ""},
        {"format 3", "00001003AA", false, ""},
        {"format 1 odd digits", "00001001AAB", false, ""},
        {"format 2 not whole words", "00001002AABB11", false, ""},
        {"address not hex", "0000G001AA", false, ""},
        {"value not hex", "00001001AG", false, ""},
    };
    for (const auto& c : cases) {
        // As for encoding, old text must not survive a refusal.
        DataText text = "stale";
        EXPECT_EQ(DecodeBlock(c.payload, text), c.ok) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(BlockPayload, RoundTripKeepsWordsWithinTheFormat) {
    for (const int format : {1, 2}) {
        // The format 1 words stay at or below 00FF because encoding drops the high byte and
        // decoding puts 00 back: FFAA would return as 00AA.
        const DataText text = format == 1 ? "12345600FF0000007F" : "1234563FFF0000FFFF";
        std::string payload;
        DataText back;
        ASSERT_TRUE(EncodeBlock(text, format, payload));
        ASSERT_TRUE(DecodeBlock(payload, back));
        EXPECT_EQ(back, text);
    }
}

}  // namespace
