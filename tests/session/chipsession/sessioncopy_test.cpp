// A station tile's session is a copy of the window's: the same chip, and
// every area's words and the configuration, apart from then on.

#include <gtest/gtest.h>

#include "session/chipsession.h"
#include "session/sessioncopy.h"
#include "testchip.h"

namespace {
std::string allWords(ChipSession& session) {
    std::string text;
    for (AreaImage* area : session.presentAreas()) {
        if (area == nullptr) continue;
        area->beginReading();
        DataText words;
        EXPECT_TRUE(area->readData(area->size(), words));
        text += words + "|";
    }
    session.config().beginReading();
    bool done = false;
    return text + session.config().readWords(ConfigGrid::kMaxWords, done);
}

TEST(SessionCopy, HoldsTheChipAndEveryWordAndGoesItsOwnWay) {
    ChipSession from;
    ASSERT_TRUE(from.applyChip(midRangeChip(64, 16)).empty());
    for (const char* words : {"000000283F30FF", "00003F1234", "00210300AB", "0020000102", "0020073F32"})
        ASSERT_TRUE(from.placeData(words).placed) << words;

    ChipSession to;
    ASSERT_TRUE(copySession(from, to));
    EXPECT_EQ(to.chip(), from.chip());
    EXPECT_EQ(allWords(to), allWords(from));

    ASSERT_TRUE(to.placeData("0000000000").placed);
    EXPECT_NE(allWords(to), allWords(from));
}
}  // namespace
