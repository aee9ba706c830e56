/*
 * Does the scrolling and cell arithmetic of a hex view with no window involved. The position
 * counts rows, and firstWord turns it into a word index that the cell lookup and the visible
 * window build on. Changes to the word count or visible rows reach the scroll range only through
 * relayout, so refresh must follow them. Keys either move the current cell or, at the edge of the
 * view, the position.
 */
#include "image/hexviewgeometry.h"

#include <algorithm>

#include "text/hextext.h"

void HexViewGeometry::setFormat(int format) {
    // Taken before the format changes, because firstWord depends on the row width: position 6 in
    // narrow format is word 48, which becomes row 3 in wide format.
    const std::int64_t first = firstWord();
    m_format = format == kFormatWide ? kFormatWide : kFormatNarrow;
    m_currentColumn = std::min(m_currentColumn, wordsPerRow());
    relayout(first);
}

void HexViewGeometry::setVisibleRows(int rows) { m_visibleRows = std::min(rows, kMaxDataRows); }

// With 1024 words, 8 per row and 20 visible rows, the maximum is 128 - 20 + 1 = 109. A range of
// zero or less pins the view to the top.
void HexViewGeometry::relayout(std::int64_t firstWord) {
    const int w = wordsPerRow();
    std::int64_t maximum = 0;
    if (m_visibleRows >= 0) {
        m_largeChange = effectiveRows() - 1;
        // The "+ 1" keeps a last, partly filled row reachable.
        maximum = m_wordCount / w - effectiveRows() + 1;
    } else {
        m_largeChange = 1;
    }
    if (maximum <= 0) {
        m_maximum = 0;
        m_position = 0;
    } else {
        m_maximum = static_cast<int>(maximum);
        m_position = static_cast<int>(std::min<std::int64_t>(maximum, std::max<std::int64_t>(firstWord, 0) / w));
    }
}

void HexViewGeometry::setPosition(int position) { m_position = std::clamp(position, 0, m_maximum); }

std::int64_t HexViewGeometry::wordAt(int row, int column) const {
    const int w = wordsPerRow();
    if (row < 1 || column < 1 || column > w) return -1;
    const std::int64_t j = firstWord() + static_cast<std::int64_t>(row - 1) * w + (column - 1);
    return j < m_wordCount ? j : -1;
}

int HexViewGeometry::drawnRows() const { return std::min(std::max(m_visibleRows, 0) + 1, kMaxDataRows); }

// Reaches past the rows drawn and is not cut to the word count: 20 visible rows of 8 from word 0
// give 0 to 176. Too wide a window costs only a spare repaint, while too narrow a one would leave
// old words on screen.
WordWindow HexViewGeometry::visibleWords() const {
    const std::int64_t top = firstWord();
    return {top, top + static_cast<std::int64_t>(std::max(m_visibleRows, 0) + 2) * wordsPerRow()};
}

void HexViewGeometry::setCurrentCell(int row, int column) {
    m_currentRow = std::clamp(row, 1, kMaxDataRows);
    m_currentColumn = std::clamp(column, 1, wordsPerRow());
}

void HexViewGeometry::keepCurrentRowVisible() {
    if (m_visibleRows >= 1 && m_currentRow > m_visibleRows) m_currentRow = m_visibleRows;
}

bool HexViewGeometry::pageUp() {
    if (m_position < 1) return false;
    // Steps one row less than a page, so a row stays in common: with 20 rows, position 50 goes to
    // 31 and row 50 is now the last full one.
    m_position = std::max(0, m_position - effectiveRows() + 1);
    setCurrentCell(1, 1);
    return true;
}

bool HexViewGeometry::pageDown() {
    if (m_position >= m_maximum) return false;
    m_position = std::min(m_maximum, m_position + effectiveRows() - 1);
    setCurrentCell(effectiveRows(), wordsPerRow());
    return true;
}

bool HexViewGeometry::lineUp() {
    if (m_currentRow == 1) {
        if (m_position < 1) return false;
        --m_position;
        return true;
    }
    --m_currentRow;
    return true;
}

bool HexViewGeometry::lineDown() {
    // The test is not for equality because setCurrentCell may put the cell below the last full
    // row.
    if (m_currentRow >= effectiveRows()) {
        if (m_position >= m_maximum) return false;
        ++m_position;
        return true;
    }
    ++m_currentRow;
    return true;
}

bool HexViewGeometry::handleKey(Key key) {
    // With the cell editor open, the page keys move by one line like the arrows, and closing it
    // with Enter asks for no repaint.
    if (m_editing) {
        switch (key) {
            case Key::Enter: m_editing = false; return false;
            case Key::Up:
            case Key::PageUp: m_editing = false; return lineUp();
            case Key::Down:
            case Key::PageDown: m_editing = false; return lineDown();
            // Everything else belongs to the cell editor while it is open.
            default: return false;
        }
    }
    switch (key) {
        case Key::PageUp: return pageUp();
        case Key::PageDown: return pageDown();
        case Key::CtrlHome: m_position = 0; setCurrentCell(1, 1); return true;
        case Key::CtrlEnd: m_position = m_maximum; setCurrentCell(effectiveRows(), wordsPerRow()); return true;
        case Key::Up: return lineUp();
        case Key::Down: return lineDown();
        case Key::Left: if (m_currentColumn <= 1) return false; --m_currentColumn; return true;
        case Key::Right: if (m_currentColumn >= wordsPerRow()) return false; ++m_currentColumn; return true;
        case Key::Home: m_currentColumn = 1; return true;
        case Key::End: m_currentColumn = wordsPerRow(); return true;
        case Key::Enter: return false;
    }
    return false;
}

std::string HexViewGeometry::headerText(int format, int column) {
    if (format == kFormatWide) return ValueToHex(static_cast<std::uint32_t>(column), 4);
    // Narrow rows start at word indices ending in 0 or 8 by turns, so one heading serves both:
    // column 3 gives 03/0B.
    return ValueToHex(static_cast<std::uint32_t>(column), 2) + "/" + ValueToHex(static_cast<std::uint32_t>(column + 8), 2);
}
