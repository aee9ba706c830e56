#pragma once
// Where an area hex view stands: row format, rows on screen, scroll position
// and range, the current cell and the editing flag, with the paging rules of
// the keyboard. Kept apart from any widget so that the rules can be checked
// without a window.

#include <cstdint>
#include <string>

#include "image/areadisplay.h"

class HexViewGeometry {
public:
    // Format 0 shows eight words per row, format 1 sixteen.
    static constexpr int kFormatNarrow = 0;
    static constexpr int kFormatWide = 1;
    // The grid has 150 rows: the header and at most 149 data rows.
    static constexpr int kMaxDataRows = 149;

    enum class Key { PageUp, PageDown, CtrlHome, CtrlEnd, Up, Down, Left, Right, Home, End, Enter };

    int format() const { return m_format; }
    int wordsPerRow() const { return m_format == kFormatWide ? 16 : 8; }
    // Stores the format and lays the view out again, keeping the first word
    // that was shown under the old format.
    void setFormat(int format);

    // Fully visible data rows; a negative count means the view has no window
    // yet, which leaves it unscrollable until it is laid out again.
    void setVisibleRows(int rows);
    int visibleRows() const { return m_visibleRows; }

    // Words in the image buffer; takes effect at the next relayout.
    void setWordCount(std::int64_t count) { m_wordCount = count; }
    std::int64_t wordCount() const { return m_wordCount; }

    // Scroll range and position for the word count, showing the row of
    // firstWord when the range allows.
    void relayout(std::int64_t firstWord);
    void refresh() { relayout(firstWord()); }

    int position() const { return m_position; }
    int maximum() const { return m_maximum; }
    int largeChange() const { return m_largeChange; }
    void setPosition(int position);

    std::int64_t firstWord() const { return static_cast<std::int64_t>(m_position) * wordsPerRow(); }
    // Word index shown in a data cell (rows and columns count from 1), or -1
    // beyond the area's last word.
    std::int64_t wordAt(int row, int column) const;
    // The rows drawn (the fully visible ones and the partial one below).
    int drawnRows() const;
    WordWindow visibleWords() const;

    int currentRow() const { return m_currentRow; }
    int currentColumn() const { return m_currentColumn; }
    void setCurrentCell(int row, int column);
    // A repaint never leaves the current cell below the last full row.
    void keepCurrentRowVisible();

    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    // Applies a key pressed on the grid (Ctrl+Home and Ctrl+End are their own
    // keys); true when the view changed and must be repainted. Keys the view
    // leaves alone move the current cell as a plain grid would.
    bool handleKey(Key key);

    static std::string headerText(int format, int column);

private:
    int effectiveRows() const { return m_visibleRows < 1 ? 1 : m_visibleRows; }
    bool pageUp();
    bool pageDown();
    bool lineUp();
    bool lineDown();

    int m_format = kFormatNarrow;
    int m_visibleRows = -1;
    std::int64_t m_wordCount = 0;
    int m_position = 0;
    int m_maximum = 0;
    int m_largeChange = 1;
    int m_currentRow = 1;
    int m_currentColumn = 1;
    bool m_editing = false;
};
