#include "image/hexviewgeometry.h"

#include <gtest/gtest.h>

namespace {

using Key = HexViewGeometry::Key;

HexViewGeometry laidOut(std::int64_t words, int rows, int format = HexViewGeometry::kFormatNarrow) {
    HexViewGeometry g;
    g.setFormat(format);
    g.setWordCount(words);
    g.setVisibleRows(rows);
    g.relayout(0);
    return g;
}

TEST(HexViewGeometry, ScrollRangeFollowsAreaSizeRowsAndFormat) {
    struct Case {
        std::int64_t words;
        int rows;
        int format;
        int maximum;
        int largeChange;
    };
    const Case cases[] = {
        {8192, 17, 0, 1008, 16},
        {8192, 17, 1, 496, 16},
        {8196, 17, 0, 1008, 16},  // the partial last row is the last full row at the end
        {4, 17, 0, 0, 16},
        {136, 17, 0, 1, 16},
        {0x1000000, 20, 1, 0x100000 - 19, 19},
        {8192, -1, 0, 0, 1},  // no window yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words, " << c.rows << " rows, format " << c.format);
        HexViewGeometry g = laidOut(c.words, c.rows, c.format);
        EXPECT_EQ(g.maximum(), c.maximum);
        EXPECT_EQ(g.largeChange(), c.largeChange);
        EXPECT_EQ(g.position(), 0);
    }
}

TEST(HexViewGeometry, PagingStopsAtTheEndsAndMovesTheCurrentCell) {
    struct Case {
        const char* name;
        int from;
        Key key;
        int to;
        int row;  // current cell afterwards (row 5, column 3 before)
        int column;
    };
    // 8192 words, eight per row, 17 rows on screen: maximum 1008.
    const Case cases[] = {
        {"PgDn near the end stops at the maximum", 1000, Key::PageDown, 1008, 17, 8},
        {"PgDn at the maximum does nothing", 1008, Key::PageDown, 1008, 5, 3},
        {"PgDn moves by rows minus one", 100, Key::PageDown, 116, 17, 8},
        {"PgUp near the start stops at 0", 10, Key::PageUp, 0, 1, 1},
        {"PgUp at 0 does nothing", 0, Key::PageUp, 0, 5, 3},
        {"PgUp moves by rows minus one", 1008, Key::PageUp, 992, 1, 1},
        {"Ctrl+End", 3, Key::CtrlEnd, 1008, 17, 8},
        {"Ctrl+Home", 500, Key::CtrlHome, 0, 1, 1},
        {"Up inside the page moves the cell", 500, Key::Up, 500, 4, 3},
        {"Down inside the page moves the cell", 500, Key::Down, 500, 6, 3},
        {"End and Home stay in the row", 500, Key::End, 500, 5, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HexViewGeometry g = laidOut(8192, 17);
        g.setPosition(c.from);
        g.setCurrentCell(5, 3);
        g.handleKey(c.key);
        EXPECT_EQ(g.position(), c.to);
        EXPECT_EQ(g.currentRow(), c.row);
        EXPECT_EQ(g.currentColumn(), c.column);
    }
}

TEST(HexViewGeometry, ArrowsAtTheEdgeOfThePageScrollByOneRow) {
    HexViewGeometry g = laidOut(8192, 17);
    g.setPosition(1007);
    g.setCurrentCell(17, 2);
    EXPECT_TRUE(g.handleKey(Key::Down));
    EXPECT_EQ(g.position(), 1008);
    EXPECT_FALSE(g.handleKey(Key::Down));
    EXPECT_EQ(g.position(), 1008);
    EXPECT_EQ(g.currentRow(), 17);

    g.setPosition(1);
    g.setCurrentCell(1, 2);
    EXPECT_TRUE(g.handleKey(Key::Up));
    EXPECT_EQ(g.position(), 0);
    EXPECT_FALSE(g.handleKey(Key::Up));
    EXPECT_EQ(g.currentRow(), 1);
}

TEST(HexViewGeometry, WhileEditingPagesActAsArrowsAndEndsAreIgnored) {
    struct Case {
        Key key;
        int position;
        int row;
        bool editing;
    };
    // From position 50, row 17 (the last full row), editing.
    const Case cases[] = {
        {Key::PageDown, 51, 17, false},
        {Key::PageUp, 50, 16, false},
        {Key::Down, 51, 17, false},
        {Key::Enter, 50, 17, false},
        {Key::CtrlEnd, 50, 17, true},
        {Key::CtrlHome, 50, 17, true},
        {Key::Left, 50, 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        HexViewGeometry g = laidOut(8192, 17);
        g.setPosition(50);
        g.setCurrentCell(17, 4);
        g.setEditing(true);
        g.handleKey(c.key);
        EXPECT_EQ(g.position(), c.position);
        EXPECT_EQ(g.currentRow(), c.row);
        EXPECT_EQ(g.currentColumn(), 4);
        EXPECT_EQ(g.editing(), c.editing);
    }
}

TEST(HexViewGeometry, FormatSwitchAndResizeKeepTheFirstShownWord) {
    HexViewGeometry g = laidOut(0x10000, 17);
    g.setPosition(0x20);
    ASSERT_EQ(g.firstWord(), 0x100);
    g.setFormat(HexViewGeometry::kFormatWide);
    EXPECT_EQ(g.position(), 0x10);
    EXPECT_EQ(g.firstWord(), 0x100);
    g.setFormat(HexViewGeometry::kFormatNarrow);
    EXPECT_EQ(g.position(), 0x20);

    g.setVisibleRows(40);
    g.refresh();
    EXPECT_EQ(g.firstWord(), 0x100);
    EXPECT_EQ(g.maximum(), 0x2000 - 40 + 1);

    // A first word beyond the new range shows the end.
    g.setPosition(g.maximum());
    g.setVisibleRows(10);
    g.setWordCount(0x800);
    g.refresh();
    EXPECT_EQ(g.position(), 0x100 - 10 + 1);
}

TEST(HexViewGeometry, CellsMapToWordsAndStopAtTheAreaEnd) {
    HexViewGeometry small = laidOut(4, 17);
    EXPECT_EQ(small.wordAt(1, 1), 0);
    EXPECT_EQ(small.wordAt(1, 4), 3);
    EXPECT_EQ(small.wordAt(1, 5), -1);
    EXPECT_EQ(small.wordAt(2, 1), -1);
    EXPECT_EQ(small.drawnRows(), 18);

    HexViewGeometry wide = laidOut(0x1000000, 20, HexViewGeometry::kFormatWide);
    wide.setPosition(wide.maximum());
    // At the end the last full row is past the area (it is there for a
    // partly filled last row).
    EXPECT_EQ(wide.wordAt(19, 16), 0xFFFFFF);
    EXPECT_EQ(wide.wordAt(20, 1), -1);
    const WordWindow w = wide.visibleWords();
    EXPECT_EQ(w.top, wide.firstWord());
    EXPECT_EQ(w.bottom, w.top + 22 * 16);

    HexViewGeometry tall = laidOut(0x10000, 500);
    EXPECT_EQ(tall.visibleRows(), HexViewGeometry::kMaxDataRows);
    EXPECT_EQ(tall.drawnRows(), HexViewGeometry::kMaxDataRows);
}

TEST(HexViewGeometry, HeaderTextsOfBothFormats) {
    EXPECT_EQ(HexViewGeometry::headerText(0, 0), "00/08");
    EXPECT_EQ(HexViewGeometry::headerText(0, 7), "07/0F");
    EXPECT_EQ(HexViewGeometry::headerText(1, 0), "0000");
    EXPECT_EQ(HexViewGeometry::headerText(1, 15), "000F");
}

}  // namespace
