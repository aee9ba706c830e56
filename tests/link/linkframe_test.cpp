/*
 * Checks the building, testing and parsing of link frames. A frame is the start byte 1B, a count
 * of data bytes, a code, the data and a checksum, which is the low byte of the sum of all before
 * it. BuildFrame makes one from hex digits, TestFrame judges received bytes, and ParseFrame gives
 * the code and data back.
 */
#include "link/linkframe.h"

#include <gtest/gtest.h>

#include "fakelineport.h"

namespace {

struct BuildCase {
    const char* name;
    std::uint8_t code;
    std::string data;
    std::uint8_t result;
    std::string frameHex;  // expected frame when built
};

// The checksum drops its carry: 1B + 00 + F0 is 10B and goes out as 0B. Length parity is checked
// before the digits, so "G23" counts as odd and not as bad hex.
TEST(LinkFrame, BuildFrame) {
    const BuildCase cases[] = {
        {"stop", 0x23, "", kBuildOk, "1B00233E"},
        {"continue", 0x24, "03", kBuildOk, "1B01240343"},
        {"no data sums start and code", 0xF0, "", kBuildOk, "1B00F00B"},
        {"data format 2", 0x10, "00000002" "3FFF" "0123", kBuildOk, "1B0810000000023FFF012397"},
        {"data format 1", 0x10, "00210001AB12", kBuildOk, "1B061000210001AB1210"},
        {"lower case gives the same bytes", 0x10, "00210001ab12", kBuildOk, "1B061000210001AB1210"},
        {"1B inside data", 0x52, "1B1B", kBuildOk, "1B02521B1BA5"},
        {"odd length", 0x52, "123", kBuildOddLength, ""},
        {"odd length wins over a bad digit", 0x52, "G23", kBuildOddLength, ""},
        {"not hex", 0x52, "12G4", kBuildNotHex, ""},
        {"252 bytes", 0x52, std::string(504, 'A'), kBuildTooLong, ""},
    };
    for (const auto& c : cases) {
        // The old content shows that a refused build leaves the frame empty, not as it was.
        FrameBytes frame = "stale";
        EXPECT_EQ(BuildFrame(c.code, c.data, frame), c.result) << c.name;
        EXPECT_EQ(FrameToHex(frame), c.frameHex) << c.name;
    }
}

TEST(LinkFrame, LargestFrameCarries251Bytes) {
    FrameBytes frame;
    // 502 digits are 251 bytes, and the four other bytes bring the frame to 255.
    ASSERT_EQ(BuildFrame(0x52, std::string(502, 'F'), frame), kBuildOk);
    EXPECT_EQ(frame.size(), 255u);
    EXPECT_EQ(TestFrame(frame), kFrameValid);
}

// The order of the checks matters: fewer than four bytes is too short whatever they hold. The row
// without a start byte has a correct sum, 1C + 00 + 23 = 3F, so the first byte is its one fault.
TEST(LinkFrame, TestFrame) {
    const struct {
        const char* name;
        std::string bytes;
        std::uint8_t result;
    } cases[] = {
        {"valid", hexBytes("1B00233E"), kFrameValid},
        {"valid with 1B in data and checksum", hexBytes("1B02521B1BA5"), kFrameValid},
        {"one byte too many", hexBytes("1B00233E00"), kFrameBadLength},
        {"too short so far", hexBytes("1B0124"), kFrameTooShort},
        {"short whatever the first byte", hexBytes("000000"), kFrameTooShort},
        {"empty", "", kFrameTooShort},
        {"no start byte", hexBytes("1C00233F"), kFrameNoStart},
        {"incomplete", hexBytes("1B012403"), kFrameBadLength},
        {"checksum", hexBytes("1B00233F"), kFrameBadChecksum},
        // 252 + 4 wraps to 0, which no byte count matches.
        {"length byte 252", hexBytes("1BFC2300"), kFrameBadLength},
    };
    for (const auto& c : cases) EXPECT_EQ(TestFrame(c.bytes), c.result) << c.name;
}

TEST(LinkFrame, ParseFrameGivesCodeAndUpperCaseData) {
    FrameBytes frame;
    ASSERT_EQ(BuildFrame(0x42, "00100000ff", frame), kBuildOk);
    std::uint8_t code = 0;
    std::string data = "stale";
    EXPECT_EQ(ParseFrame(frame, code, data), kFrameValid);
    EXPECT_EQ(code, 0x42);
    EXPECT_EQ(data, "00100000FF");

    EXPECT_EQ(ParseFrame(hexBytes("1B00233E"), code, data), kFrameValid);
    // A frame without data must replace the previous call's "00100000FF" with an empty string.
    EXPECT_EQ(data, "");
    EXPECT_EQ(ParseFrame(hexBytes("1B00233F"), code, data), kFrameBadChecksum);
    EXPECT_EQ(data, "");
}

TEST(LinkFrame, FrameToHex) {
    EXPECT_EQ(FrameToHex(""), "");
    EXPECT_EQ(FrameToHex(hexBytes("00FF1Ba5")), "00FF1BA5");
}

}  // namespace
