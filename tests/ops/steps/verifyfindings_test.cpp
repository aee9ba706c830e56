// The verify findings on their own: blocks as the device would send them,
// judged against the session's image without a line.

#include "ops/verifyfindings.h"

#include <gtest/gtest.h>

#include "session/chipsession.h"
#include "testchip.h"
#include "text/hextext.h"

namespace {

class Findings : public ::testing::Test {
protected:
    Findings() {
        chip.EditorLines[0] = "F00=002007-XXXXXXXXXXXXXX00-FOSC-LP";
        chip.EditorLines[1] = "F00=002007-XXXXXXXXXXXXXX01-FOSC-XT";
        apply(chip);
    }
    // Every area blank again, the references too.
    void apply(const ChipRecord& record) { ASSERT_TRUE(session.applyChip(record).empty()); }

    ChipRecord chip = midRangeChip(100, 16);

    ChipSession session;
    VerifyFindings findings{session};
};

// The image is blank throughout; each block is one read of the chip.
TEST_F(Findings, AVerifiedBlockAndWhatItLeavesToGather) {
    using enum ReadMode;
    const struct {
        const char* name;
        const char* block;
        ReadMode mode;
        bool equal;
        std::vector<VerifyDifference> differences;
    } cases[] = {
        {"program words as the image", "0000003FFF3FFF", kReadVerify, true, {}},
        {"a program word read otherwise", "0000003FFF1234", kReadVerify, false,
         {{MemoryArea::kProgram, 1, 0x3FFF, 0x1234}}},
        {"a data word read otherwise", "00210000FF0012", kReadVerify, false, {{MemoryArea::kData, 0x2101, 0xFF, 0x12}}},
        {"a configuration bit an option fixes", "0020073FFD", kReadVerify, false,
         {{MemoryArea::kConfiguration, 0x2007, 0x3FFF, 0x3FFD}}},
        {"the configuration counted equal", "0020073FFD", kReadVerifyNoCfg, true, {}},
        {"the signature is the chip's own", "0020061234", kReadVerify, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        apply(chip);
        VerifyFindings fresh(session);
        fresh.beginRead();
        const BlockCheck check = fresh.VerifyBlock(c.block, c.mode);
        EXPECT_TRUE(check.inArea);
        EXPECT_TRUE(check.error.empty());
        EXPECT_EQ(check.equal, c.equal);
        fresh.gatherDifferences();
        EXPECT_EQ(fresh.differences(), c.differences);
        EXPECT_EQ(fresh.differenceCount(), c.differences.size());
    }
}

TEST_F(Findings, KeepAtMostTheOutcomesShareButCountEveryDifference) {
    ChipRecord large;
    large.ProgType = 0x04;
    large.ProgSize = 0x4000;
    large.ProgMask = 0xFFFF;
    apply(large);
    findings.beginRead();
    // Every program word of the chip reads 0000 against a blank image.
    for (std::uint32_t address = 0; address < large.ProgSize; address += 32) {
        DataText block;
        AppendHex(block, address, kDataTextAddressDigits);
        block += std::string(32 * kDataTextWordDigits, '0');
        ASSERT_FALSE(findings.VerifyBlock(block, ReadMode::kReadVerify).equal);
    }
    findings.gatherDifferences();
    EXPECT_EQ(findings.differenceCount(), large.ProgSize);
    ASSERT_EQ(findings.differences().size(), JobOutcome::kMaxDifferences);
    EXPECT_EQ(findings.differences().back().address, JobOutcome::kMaxDifferences - 1);
}

}  // namespace
