/*
 * Shows the grid's words and fields as two pages of rows in a scroll area. Rows for the largest
 * grid are built once and afterwards only shown, hidden and refilled, so new contents create no
 * widgets. Edits pass from a row's signal into the model; configReset and configChanged bring the
 * model's state back into the rows, and layOutPage stacks those that belong to the current page.
 */
#include "app/config/tgridconfigpic.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "app/config/ttablecombobox.h"
#include "app/config/ttableedit.h"

TGridConfigPic::TGridConfigPic(ConfigGrid& model, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_rows(new QWidget) {
    setWidget(m_rows);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < ConfigGrid::kMaxWords; ++i) {
        auto* row = new TTableEdit(m_rows);
        row->hide();
        connect(row, &TTableEdit::editChange, this, [this, i] { wordEdited(i); });
        connect(row, &TableRow::sectionResize, this, [this](int, int width) { shareCaptionWidth(width); });
        m_wordRows[static_cast<std::size_t>(i)] = row;
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        auto* row = new TTableComboBox(m_rows);
        row->hide();
        connect(row, &TTableComboBox::itemsChange, this, [this, n](int option) { m_model.chooseOption(n, option); });
        connect(row, &TableRow::sectionResize, this, [this](int, int width) { shareCaptionWidth(width); });
        m_fieldRows[static_cast<std::size_t>(n)] = row;
    }
    // Registered only now that every row exists, since the display calls reach into both row
    // arrays.
    m_model.setDisplay(this);
    // The grid may hold a chip already.
    configReset();
}

// The model outlives the panel, so the panel withdraws as its display here.
TGridConfigPic::~TGridConfigPic() { m_model.setDisplay(nullptr); }

void TGridConfigPic::setPrPage(int page) {
    m_page = page != 0 ? 1 : 0;
    layOutPage();
}

// Stacks the shown rows without gaps: three of them sit at 0, 24 and 48 in a container 72 pixels
// high.
void TGridConfigPic::layOutPage() {
    const int width = viewport()->width();
    int shown = 0;
    auto place = [&](TableRow* row, bool show) {
        row->setVisible(show);
        if (!show) return;
        row->setGeometry(0, shown * TableRow::kRowHeight, width, TableRow::kRowHeight);
        ++shown;
    };
    for (int i = 0; i < ConfigGrid::kMaxWords; ++i) {
        place(m_wordRows[static_cast<std::size_t>(i)], m_page == 0 && i < m_model.size());
        if (m_page == 0 && i < m_model.size()) m_wordRows[static_cast<std::size_t>(i)]->setPrCfgWord(m_model.word(i));
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n)
        place(m_fieldRows[static_cast<std::size_t>(n)], m_page == 1 && m_model.field(n).prActive());
    // The scroll range is one row height per shown row.
    m_rows->resize(width, shown * TableRow::kRowHeight);
}

// A new size or set of active fields changes which rows are shown, so the page is laid out again
// after the refill.
void TGridConfigPic::configReset() {
    for (int i = 0; i < m_model.size(); ++i) m_wordRows[static_cast<std::size_t>(i)]->setPrCfgAddr(m_model.address(i));
    configChanged();
    layOutPage();
}

void TGridConfigPic::configChanged() {
    for (int i = 0; i < m_model.size(); ++i) {
        TTableEdit* row = m_wordRows[static_cast<std::size_t>(i)];
        // A half-typed word that already reads as the stored value stays as
        // the operator typed it.
        if (row->prCfgWord() != m_model.word(i) || !row->editBox()->hasFocus()) row->setPrCfgWord(m_model.word(i));
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) m_fieldRows[static_cast<std::size_t>(n)]->present(m_model.field(n));
}

void TGridConfigPic::wordEdited(int row) { m_model.editWord(row, m_wordRows[static_cast<std::size_t>(row)]->prCfgWord()); }

void TGridConfigPic::shareCaptionWidth(int width) {
    auto share = [width](TableRow* row) {
        // With the row's signals blocked, a sectionResize raised here cannot start another round
        // of sharing; the header's own signals still reach the row.
        const QSignalBlocker block(row);
        row->setPrHCWidth(width);
    };
    for (TTableEdit* row : m_wordRows) share(row);
    for (TTableComboBox* row : m_fieldRows) share(row);
}

void TGridConfigPic::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layOutPage();
}
