#include "image/areaimage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/areadisplay.h"
#include "scratchdir.h"
#include "text/cp1251.h"

namespace {

struct Area {
    std::int32_t start;
    std::int32_t size;
    std::uint16_t mask;
};
constexpr Area kDataArea{0x2100, 0x80, 0x00FF};
constexpr Area kProgramArea{0x0000, 0x800, 0x3FFF};

std::uint16_t imageAt(const AreaImage& a, std::int32_t k) { return a.image().data()[k]; }
std::uint16_t referenceAt(const AreaImage& a, std::int32_t k) { return a.reference().data()[k]; }

void setUp(AreaImage& a, const Area& area) {
    ASSERT_TRUE(a.setArea(area.start, area.size, area.mask));
    ASSERT_EQ(a.count(), area.size);
}

class FakeDisplay : public AreaDisplay {
public:
    WordWindow shown{0, 15};
    int refreshes = 0;
    int repaints = 0;
    WordWindow areaVisibleWords() const override { return shown; }
    void areaRefresh() override { ++refreshes; }
    void areaRepaint() override { ++repaints; }
};

TEST(AreaImage, HandsTheBlankAreaOutInBlocksThatNeverCrossItsEnd) {
    AreaImage a;
    setUp(a, kDataArea);
    a.beginReading();
    std::vector<DataText> blocks;
    for (DataText t; a.readData(16, t) && !t.empty();) blocks.push_back(t);
    ASSERT_EQ(blocks.size(), 8u);
    std::string sixteenBlank;
    for (int i = 0; i < 16; ++i) sixteenBlank += "00FF";
    EXPECT_EQ(blocks[0], "002100" + sixteenBlank);
    EXPECT_EQ(blocks[7], "002170" + sixteenBlank);

    // n = 0 gives the address alone; a large n stops at the area's end.
    a.beginReading();
    DataText t;
    ASSERT_TRUE(a.readData(0, t));
    EXPECT_EQ(t, "002100");
    ASSERT_TRUE(a.readData(255, t));
    EXPECT_EQ(t.size(), 6u + 4u * 0x80);
    EXPECT_EQ(t.substr(0, 6), "002100");
    ASSERT_TRUE(a.readData(255, t));
    EXPECT_TRUE(t.empty());
}

enum class Op { Save, BlankRead, BlankTest, VerifRead, VerifTest };

struct WalkCase {
    const char* name;
    Area area;
    Op op;
    std::string text;
    bool ok;
    bool result;     // blank / equal (true for Save)
    bool allInside;
    // index, image, reference after the call
    std::vector<std::tuple<std::int32_t, std::uint16_t, std::uint16_t>> words;
};

bool run(AreaImage& a, Op op, const std::string& text, bool& result, bool& allInside) {
    result = true;
    switch (op) {
        case Op::Save: return a.placeWords(text, allInside);
        case Op::BlankRead: return a.blankRead(text, result, allInside);
        case Op::BlankTest: return a.blankTest(text, result, allInside);
        case Op::VerifRead: return a.verifyRead(text, result, allInside);
        case Op::VerifTest: return a.verifyTest(text, result, allInside);
    }
    return false;
}

TEST(AreaImage, StoresAndChecksDataTextWordsByTheAreaRules) {
    const std::vector<WalkCase> cases = {
        {"save masks to the area", kDataArea, Op::Save, "0021001234ABCD", true, true, true,
         {{0, 0x34, 0x34}, {1, 0xCD, 0xCD}, {2, 0xFF, 0xFF}}},
        {"save runs past the end", kDataArea, Op::Save, "00217E111122223333", true, true, false,
         {{0x7D, 0xFF, 0xFF}, {0x7E, 0x11, 0x11}, {0x7F, 0x22, 0x22}}},
        {"save starting before the area stores nothing", kDataArea, Op::Save, "0020FF11112222", true, true, false,
         {{0, 0xFF, 0xFF}, {1, 0xFF, 0xFF}}},
        {"lower-case hex is read", kProgramArea, Op::Save, "0007FFabcd", true, true, true, {{0x7FF, 0x2BCD, 0x2BCD}}},
        {"blank test of blank words", kDataArea, Op::BlankTest, "00210000FF00FF", true, true, true, {}},
        {"blank test sees the ninth bit", kDataArea, Op::BlankTest, "00210000FF01FF", true, false, true,
         {{1, 0xFF, 0xFF}}},
        {"blank read keeps read words as reference", kDataArea, Op::BlankRead, "00210000FF01FF", true, false, true,
         {{0, 0xFF, 0xFF}, {1, 0xFF, 0x1FF}}},
        {"blank result speaks only of inside words", kDataArea, Op::BlankTest, "00217F00FF1234", true, true, false, {}},
        {"verify compares 16 bits exactly", kProgramArea, Op::VerifTest, "0000003FFFFFFF", true, false, true,
         {{1, 0x3FFF, 0x3FFF}}},
        {"verify read keeps the read words", kProgramArea, Op::VerifRead, "0000003FFFFFFF", true, false, true,
         {{0, 0x3FFF, 0x3FFF}, {1, 0x3FFF, 0xFFFF}}},
        {"text of 7 characters", kDataArea, Op::Save, "0021001", false, true, true, {}},
        {"rest not a multiple of four", kDataArea, Op::Save, "0021001234A", false, true, true, {{0, 0xFF, 0xFF}}},
        {"bad address digit", kDataArea, Op::BlankTest, "00210G1234", false, true, true, {}},
        {"words before a bad word stay stored", kDataArea, Op::Save, "0021001111GG22", false, true, true,
         {{0, 0x11, 0x11}, {1, 0xFF, 0xFF}}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        AreaImage a;
        setUp(a, c.area);
        bool result = true;
        bool allInside = true;
        const bool ok = run(a, c.op, c.text, result, allInside);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(allInside, c.allInside);
            EXPECT_EQ(a.errorCode(), 0);
            EXPECT_TRUE(a.errorText().empty());
        } else {
            EXPECT_EQ(a.errorCode(), AreaImage::kBadInput);
            EXPECT_EQ(a.errorText(), "Неправильный формат входных данных"_w);
        }
        for (const auto& [k, image, reference] : c.words) {
            EXPECT_EQ(imageAt(a, k), image) << "index " << k;
            EXPECT_EQ(referenceAt(a, k), reference) << "index " << k;
        }
    }
}

TEST(AreaImage, AnAreaMustEndByTheLastSixDigitAddress) {
    // The last word of an area that fits is handed out at FFFFFF; one word
    // more would come out at 000000 if the area were taken.
    AreaImage a;
    ASSERT_TRUE(a.setArea(0xFFFFF0, 0x10, 0x3FFF));
    a.beginReading();
    DataText t;
    ASSERT_TRUE(a.readData(8, t));
    ASSERT_TRUE(a.readData(8, t));
    EXPECT_EQ(t.substr(0, 6), "FFFFF8");
    ASSERT_TRUE(a.readData(8, t));
    EXPECT_EQ(t, "");

    const Area refused[] = {{0xFFFFF0, 0x11, 0x3FFF}, {0xFFFFFF, 2, 0x00FF}, {2, 0xFFFFFF, 0xFFFF}, {-1, 1, 0xFF}};
    for (const Area& r : refused) {
        SCOPED_TRACE(r.start);
        EXPECT_FALSE(a.setArea(r.start, r.size, r.mask));
        EXPECT_EQ(a.errorCode(), AreaImage::kUnexpected);
        EXPECT_EQ(a.errorText(), "Непредвиденная ошибка"_w);
        // The view keeps the area it had.
        EXPECT_EQ(a.start(), 0xFFFFF0);
        EXPECT_EQ(a.size(), 0x10);
        EXPECT_EQ(a.count(), 0x10);
    }
    // An absent area's start plays no part.
    EXPECT_TRUE(a.setArea(0x7FFFFFFF, 0, 0x3FFF));
}

TEST(AreaImage, AcceptingMakesTheImageTheReferenceAndClearAreaBlanksBoth) {
    AreaImage a;
    setUp(a, kProgramArea);
    std::string shown;
    ASSERT_TRUE(a.editWord(5, "1234", shown));
    bool equal = true;
    bool inside = true;
    ASSERT_TRUE(a.verifyRead("0000040000", equal, inside));
    EXPECT_EQ(referenceAt(a, 4), 0);
    EXPECT_NE(referenceAt(a, 5), imageAt(a, 5));

    ASSERT_TRUE(a.acceptImage());
    for (std::int32_t k = 0; k < a.size(); ++k) ASSERT_EQ(referenceAt(a, k), imageAt(a, k)) << k;
    EXPECT_EQ(imageAt(a, 5), 0x1234);

    ASSERT_TRUE(a.clearArea());
    EXPECT_EQ(a.count(), kProgramArea.size);
    EXPECT_EQ(imageAt(a, 5), 0x3FFF);
    EXPECT_EQ(referenceAt(a, 4), 0x3FFF);
}

TEST(AreaImage, EditedTextIsClampedToTheMaskAndLeavesTheReference) {
    struct Case {
        Area area;
        const char* typed;
        std::uint16_t stored;
        const char* shown;  // empty: the typed text stays
    };
    const Case cases[] = {
        {kProgramArea, "3FFF", 0x3FFF, ""},
        {kProgramArea, "FFFF", 0x3FFF, "3FFF"},
        {kProgramArea, "12G", 0x3FFF, "3FFF"},
        {kProgramArea, "7", 0x0007, ""},
        {kProgramArea, "", 0x0000, ""},
        {kDataArea, "0100", 0x0000, "0000"},
        {kDataArea, "00AB", 0x00AB, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        AreaImage a;
        setUp(a, c.area);
        std::string shown = "stale";
        ASSERT_TRUE(a.editWord(3, c.typed, shown));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(imageAt(a, 3), c.stored);
        EXPECT_EQ(referenceAt(a, 3), c.area.mask);
    }
    AreaImage a;
    setUp(a, kDataArea);
    std::string shown;
    EXPECT_TRUE(a.editWord(kDataArea.size, "12", shown));  // beyond the last word: nothing happens
    EXPECT_TRUE(shown.empty());
}

TEST(AreaImage, LoadsBinFilesUpToTheAreaSizeAndPadsWithBlankWords) {
    ScratchDir dir;
    std::string hundred(100, '\0');
    for (std::size_t i = 0; i < hundred.size(); ++i) hundred[i] = static_cast<char>(i);
    const std::string shortFile = dir.file("short.bin");
    const std::string longFile = dir.file("long.bin");
    const std::string wordFile = dir.file("word.bin");
    ScratchDir::write(shortFile, hundred);
    ScratchDir::write(longFile, std::string(200, '\x5A'));
    ScratchDir::write(wordFile, "\x34\x12\xFF\xFF\x01");

    AreaImage a;
    setUp(a, kDataArea);
    std::string shown;
    ASSERT_TRUE(a.editWord(120, "12", shown));
    bool complete = false;
    ASSERT_TRUE(a.loadBin(shortFile, complete));
    EXPECT_TRUE(complete);
    ASSERT_EQ(a.count(), 0x80);
    EXPECT_EQ(imageAt(a, 99), 99);
    EXPECT_EQ(referenceAt(a, 99), 99);
    EXPECT_EQ(imageAt(a, 100), 0xFF);
    EXPECT_EQ(imageAt(a, 120), 0xFF);
    EXPECT_EQ(referenceAt(a, 127), 0xFF);

    ASSERT_TRUE(a.loadBin(longFile, complete));
    EXPECT_FALSE(complete);
    ASSERT_EQ(a.count(), 0x80);
    EXPECT_EQ(imageAt(a, 127), 0x5A);

    // Two bytes per word, low first, stored unmasked; an odd last byte is no word.
    AreaImage w;
    setUp(w, kProgramArea);
    ASSERT_TRUE(w.loadBin(wordFile, complete));
    EXPECT_TRUE(complete);
    EXPECT_EQ(imageAt(w, 0), 0x1234);
    EXPECT_EQ(imageAt(w, 1), 0xFFFF);
    EXPECT_EQ(imageAt(w, 2), 0x3FFF);

    const std::string missing = dir.file("missing.bin");
    EXPECT_FALSE(w.loadBin(missing, complete));
    EXPECT_EQ(w.errorCode(), WordBuffer::kFileMissing);
    EXPECT_NE(w.errorText().find(missing), std::string::npos);
}

TEST(AreaImage, SavesBinFilesInTheAreaWordLength) {
    struct Case {
        Area area;
        const char* data;
        std::string expected;
    };
    const Case cases[] = {
        {{0x2100, 3, 0x00FF}, "0021001234ABCD", "\x34\xCD\xFF"},
        {{0x0000, 2, 0x3FFF}, "0000001234", "\x34\x12\xFF\x3F"},
    };
    ScratchDir dir;
    const std::string path = dir.file("save.bin");
    for (const Case& c : cases) {
        AreaImage a;
        setUp(a, c.area);
        bool inside = false;
        ASSERT_TRUE(a.placeWords(c.data, inside));
        ASSERT_TRUE(a.saveBin(path));
        EXPECT_EQ(ScratchDir::read(path), c.expected);
    }

    AreaImage a;
    setUp(a, kDataArea);
    const std::string badPath = dir.file("no_such_dir/x.bin");
    EXPECT_FALSE(a.saveBin(badPath));
    EXPECT_EQ(a.errorCode(), WordBuffer::kCreateFailed);
}

TEST(AreaImage, RepaintsOnlyWhenAChangedWordIsOnScreen) {
    struct Case {
        const char* name;
        Op op;
        std::string text;
        int repaints;
    };
    // The fake display shows indices 0..15 of the data area.
    const Case cases[] = {
        {"save on screen", Op::Save, "0021050000", 1},
        {"save off screen", Op::Save, "0021400000", 0},
        {"save ending just on screen", Op::Save, "00210F0000", 1},
        {"blank read on screen", Op::BlankRead, "0021000000", 1},
        {"verify read on screen", Op::VerifRead, "0021000000", 1},
        {"tests never repaint", Op::BlankTest, "0021000000", 0},
        {"verify test never repaints", Op::VerifTest, "0021000000", 0},
        {"a failed walk does not repaint", Op::Save, "00210000G0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaImage a;
        FakeDisplay display;
        a.setDisplay(&display);
        setUp(a, kDataArea);
        EXPECT_EQ(display.refreshes, 1);
        bool result = true;
        bool inside = true;
        run(a, c.op, c.text, result, inside);
        EXPECT_EQ(display.repaints, c.repaints);
    }
}

}  // namespace
