#include "production/programmedwords.h"

#include <gtest/gtest.h>

#include "image/areaimage.h"
#include "session/chipsession.h"
#include "testchip.h"

// The digest as an auditor recomputes it from the documented layout (here
// with Python's hashlib): each area's letter, first address and word count,
// then its words under the mask, everything least significant byte first.
TEST(ProgrammedWords, TheDigestFollowsItsDocumentedLayout) {
    ChipSession session;
    ASSERT_TRUE(session.applyChip(midRangeChip(4, 2)).empty());
    bool outside = false;
    ASSERT_TRUE(session.area(ChipSession::kProg).placeWords("0000012805", outside));
    // Above the data area's mask: the chip keeps 55h of it.
    ASSERT_TRUE(session.area(ChipSession::kData).placeWords("0021000155", outside));

    EXPECT_EQ(programmedWordsSha256(session, areasProgrammedBy(JobKind::kProgramAll)),
              "d2fcdf4b54e54adf58428b9a593f270179ddff31e5ff4e07f39840bdf928a37d");
    EXPECT_EQ(programmedWordsSha256(session, areasProgrammedBy(JobKind::kProgramData)),
              "aa1c4a588b0e86b32adc3a98b6a4e728dac83b13fa1c4c71d816579f75511de1");
    EXPECT_EQ(programmedWordsSha256(session, areasProgrammedBy(JobKind::kVerify)), "");
}
