#include "config/configgrid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/configdisplay.h"
#include "text/cp1251.h"

namespace {

// Two words at 2007h/2008h of a 14-bit chip. Fields 0 and 1 both fix bit 2
// of the first word; field 5 describes a word outside the area.
const std::vector<std::string> kLines = {
    "F00=002007-XXXXXXXXXXXXX011-Osc-RC",
    "F00=002007-XXXXXXXXXXXXX000-Osc-LP",
    "F01=002007-XXXXXXXXXXXXX1XX-WDT-On",
    "F01=002007-XXXXXXXXXXXXX0XX-WDT-Off",
    "F02=002008-XXXXXXXXXXXXXXX1-BOR-On",
    "F02 = 002008 - XXXXXXXX XXXXXXX0 - BOR - Off",
    "F05=003000-XXXXXXXXXXXXXXX0-Far-Away",
};
constexpr std::uint32_t kStart = 0x2007;
constexpr std::uint16_t kMask = 0x3FFF;

class CountingDisplay : public ConfigDisplay {
public:
    int changes = 0;
    int resets = 0;
    void configChanged() override { ++changes; }
    void configReset() override { ++resets; }
};

void init(ConfigGrid& g, int count = 2, const std::vector<std::string>& lines = kLines) {
    ASSERT_TRUE(g.setUp(kStart, count, lines, kMask)) << g.errorText();
}

void expectFailure(const ConfigGrid& g) {
    EXPECT_EQ(g.errorCode(), 1);
    EXPECT_EQ(g.errorText(), "TGridConfigPic. Неправильно предоставлены данные"_w);
}

TEST(ConfigGrid, InitBuildsBlankWordsUsedBitsAndFields) {
    ConfigGrid g;
    CountingDisplay display;
    g.setDisplay(&display);
    init(g);
    EXPECT_EQ(display.resets, 1);
    EXPECT_EQ(g.size(), 2);
    EXPECT_EQ(g.word(0), kMask);
    EXPECT_EQ(g.word(1), kMask);
    EXPECT_EQ(g.usedBits(0), 0x0007);
    EXPECT_EQ(g.usedBits(1), 0x0001);
    EXPECT_EQ(g.field(0).caption(), "Osc");
    EXPECT_EQ(g.field(2).options().size(), 2u);
    EXPECT_EQ(g.field(2).options()[1], "Off");
    EXPECT_FALSE(g.field(3).hasOptions());
    // 3FFFh: the oscillator matches neither option, the others match "On".
    EXPECT_EQ(g.field(0).selected(), -1);
    EXPECT_EQ(g.field(1).selected(), 0);
    EXPECT_EQ(g.field(2).selected(), 0);
    // The field of a word outside the area is listed but never shows an option.
    EXPECT_TRUE(g.field(5).hasOptions());
    EXPECT_EQ(g.field(5).selected(), -1);
}

TEST(ConfigGrid, InitRefusesTooManyWordsAndBadFieldNumbers) {
    const struct {
        const char* name;
        int count;
        std::vector<std::string> lines;
    } cases[] = {
        {"26 words", 26, {}},
        {"field number 32h", 2, {"F32=002007-XXXXXXXXXXXXXXX1-Bad-x"}},
        {"three-digit field number", 2, {"F100=002007-XXXXXXXXXXXXXXX1-Bad-x"}},
        {"field number not hex", 2, {"FG0=002007-XXXXXXXXXXXXXXX1-Bad-x"}},
        {"line the field refuses", 2, {"F00=002007-XXXX-Bad-x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigGrid g;
        EXPECT_FALSE(g.setUp(kStart, c.count, c.lines, kMask));
        expectFailure(g);
    }
}

TEST(ConfigGrid, InitRefusesAnAreaPastTheLastSixDigitAddress) {
    ConfigGrid g;
    ASSERT_TRUE(g.setUp(0xFFFFF9, 7, {}, 0xFFFF)) << g.errorText();
    g.beginReading();
    bool done = false;
    const DataText words = g.readWords(50, done);
    EXPECT_EQ(words.substr(0, 6), "FFFFF9");
    EXPECT_EQ(words.size(), 6u + 7 * 4);
    // One word more would be handed out at 000000.
    ConfigGrid past;
    EXPECT_FALSE(past.setUp(0xFFFFF9, 8, {}, 0xFFFF));
    expectFailure(past);
    EXPECT_FALSE(past.setUp(0xFFFFFFFF, 1, {}, 0xFFFF));
    expectFailure(past);
    // Without words the start plays no part.
    EXPECT_TRUE(past.setUp(0xFFFFFFFF, 0, {}, 0xFFFF));
}

TEST(ConfigGrid, AnEmptyAreaReadsNothingAndChecksNothing) {
    ConfigGrid g;
    init(g, 0, {});
    g.beginReading();
    bool done = false;
    EXPECT_EQ(g.readWords(50, done), "");
    EXPECT_TRUE(done);
    bool outside = false;
    bool blank = true;
    ASSERT_TRUE(g.blankData("0020070000", outside, blank));
    EXPECT_TRUE(outside);
    EXPECT_FALSE(blank);
}

TEST(ConfigGrid, SaveConfigStoresInsideWordsUnmaskedAndReportsTheRest) {
    const struct {
        const char* name;
        const char* text;
        bool ok;
        bool outside;
        std::uint16_t word0;
        std::uint16_t word1;
    } cases[] = {
        {"both words", "0020071234FFFF", true, false, 0x1234, 0xFFFF},
        {"one word before the area", "00200611112222", true, true, 0x2222, kMask},
        {"runs past the end", "002008111122223333", true, true, kMask, 0x1111},
        {"9 characters", "002007123", false, false, kMask, kMask},
        {"rest of 6 characters", "002007123456", false, false, kMask, kMask},
        {"bad address", "00200X1234", false, false, kMask, kMask},
        {"words before a bad one stay", "0020071111GGGG", false, false, 0x1111, kMask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigGrid g;
        init(g);
        bool outside = false;
        EXPECT_EQ(g.placeWords(c.text, outside), c.ok);
        if (c.ok) EXPECT_EQ(outside, c.outside);
        else expectFailure(g);
        EXPECT_EQ(g.word(0), c.word0);
        EXPECT_EQ(g.word(1), c.word1);
    }
}

TEST(ConfigGrid, ReadConfigHandsOutAtLeastOneWordPerCall) {
    ConfigGrid g;
    init(g, 3, {});
    bool outside = false;
    ASSERT_TRUE(g.placeWords("002007000100020003", outside));
    const struct {
        int n;
        bool mask;
        std::vector<std::pair<std::string, bool>> calls;  // text, done
    } cases[] = {
        {50, false, {{"002007000100020003", true}, {"", true}}},
        {0, false, {{"0020070001", false}, {"0020080002", false}, {"0020090003", true}, {"", true}}},
        {2, false, {{"00200700010002", false}, {"0020090003", true}}},
        {50, true, {{"0020073FFF3FFF3FFF", true}, {"", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << (c.mask ? ", mask" : ""));
        g.beginReading();
        for (const auto& [text, done] : c.calls) {
            bool gotDone = !done;
            EXPECT_EQ(c.mask ? g.readMasks(c.n, gotDone) : g.readWords(c.n, gotDone), text);
            EXPECT_EQ(gotDone, done);
        }
    }
}

TEST(ConfigGrid, BlankAndVerifyLookOnlyAtDescribedBits) {
    ConfigGrid g;
    init(g);
    const struct {
        const char* name;
        bool verify;
        const char* text;
        bool ok;
        bool outside;
        bool result;
    } cases[] = {
        {"blank: undescribed bits do not count", false, "00200700070001", true, false, true},
        {"blank: a described bit cleared", false, "0020073FFB", true, false, false},
        {"blank: second word", false, "0020073FFF3FFE", true, false, false},
        {"blank: starts before the area", false, "0020060007", true, true, false},
        {"blank: runs past the end", false, "002008000100000000", true, true, true},
        {"blank: too short", false, "0020070", false, false, false},
        {"blank: rest of 6 characters", false, "002007123456", false, false, false},
        {"verify: equal in the described bits", true, "0020073FF70001", true, false, true},
        {"verify: a described bit differs", true, "0020070003", true, false, false},
        {"verify: bad word", true, "00200700G0", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool outside = !c.outside;
        bool result = !c.result;
        const bool ok = c.verify ? g.verifyData(c.text, outside, result) : g.blankData(c.text, outside, result);
        EXPECT_EQ(ok, c.ok);
        if (!ok) {
            expectFailure(g);
            continue;
        }
        EXPECT_EQ(outside, c.outside);
        EXPECT_EQ(result, c.result);
    }

    ConfigGrid bare;
    init(bare, 2, {});
    bool outside = true;
    bool result = false;
    ASSERT_TRUE(bare.blankData("00200712340000", outside, result));
    EXPECT_TRUE(result);
    ASSERT_TRUE(bare.verifyData("00200712340000", outside, result));
    EXPECT_TRUE(result);
    EXPECT_FALSE(outside);
}

TEST(ConfigGrid, ALoadedWordAboveTheMaskStaysUntilTheOperatorChangesAnyWord) {
    const struct {
        const char* name;
        bool choose;  // choose an option instead of typing a word
    } cases[] = {{"typing a word", false}, {"choosing an option", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigGrid g;
        init(g);
        bool outside = false;
        ASSERT_TRUE(g.placeWords("002007FFFF", outside));
        EXPECT_EQ(g.word(0), 0xFFFF);
        if (c.choose) g.chooseOption(2, 1);
        else g.editWord(1, 0x0123);
        EXPECT_EQ(g.word(0), 0x3FFF);
    }
}

TEST(ConfigGrid, ChoosingAnOptionRewritesOnlyItsBitsAndFieldsFollowWords) {
    ConfigGrid g;
    CountingDisplay display;
    g.setDisplay(&display);
    init(g);
    bool outside = false;
    ASSERT_TRUE(g.placeWords("0020071230", outside));
    EXPECT_EQ(g.field(0).selected(), 1);  // ...000: LP
    EXPECT_EQ(g.field(1).selected(), 1);  // bit 2 clear: WDT off

    g.chooseOption(0, 0);  // RC: bits 2..0 := 011
    EXPECT_EQ(g.word(0), 0x1233);
    EXPECT_EQ(g.word(1), kMask);
    EXPECT_EQ(g.field(0).selected(), 0);

    // Field 1 fixes bit 2 as well; its choice clears the oscillator field,
    // whose options both need bit 2 clear...
    g.chooseOption(1, 0);
    EXPECT_EQ(g.word(0), 0x1237);
    EXPECT_EQ(g.field(0).selected(), -1);
    // ...and rebuilding the word lets the higher field win that bit.
    g.chooseOption(0, 0);
    EXPECT_EQ(g.word(0), 0x1237);
    EXPECT_EQ(g.field(1).selected(), 0);

    // Options of a word outside the area change no word.
    g.chooseOption(5, 0);
    EXPECT_EQ(g.word(0), 0x1237);
    EXPECT_EQ(g.word(1), kMask);

    g.editWord(1, 0x0000);
    EXPECT_EQ(g.field(2).selected(), 1);
    EXPECT_GE(display.changes, 5);
}

}  // namespace
