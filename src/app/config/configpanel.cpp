#include "app/config/configpanel.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include "app/config/configfieldrow.h"
#include "app/config/configwordrow.h"

ConfigPanel::ConfigPanel(ConfigGrid& model, QWidget* parent)
    : QScrollArea(parent), m_model(model), m_rows(new QWidget) {
    setWidget(m_rows);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < ConfigGrid::kMaxWords; ++i) {
        auto* row = new ConfigWordRow(m_rows);
        row->hide();
        connect(row, &ConfigWordRow::editChange, this, [this, i] { wordEdited(i); });
        connect(row, &TableRow::sectionResize, this, [this](int, int width) { shareCaptionWidth(width); });
        m_wordRows[static_cast<std::size_t>(i)] = row;
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        auto* row = new ConfigFieldRow(m_rows);
        row->hide();
        connect(row, &ConfigFieldRow::itemsChange, this, [this, n](int option) { m_model.chooseOption(n, option); });
        connect(row, &TableRow::sectionResize, this, [this](int, int width) { shareCaptionWidth(width); });
        m_fieldRows[static_cast<std::size_t>(n)] = row;
    }
    m_model.setDisplay(this);
    // The grid may hold a chip already.
    configReset();
}

ConfigPanel::~ConfigPanel() { m_model.setDisplay(nullptr); }

void ConfigPanel::setPage(int page) {
    m_page = page != 0 ? 1 : 0;
    layOutPage();
}

void ConfigPanel::layOutPage() {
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
        if (m_page == 0 && i < m_model.size()) m_wordRows[static_cast<std::size_t>(i)]->setConfigWord(m_model.word(i));
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n)
        place(m_fieldRows[static_cast<std::size_t>(n)], m_page == 1 && m_model.field(n).hasOptions());
    // The scroll range is one row height per shown row.
    m_rows->resize(width, shown * TableRow::kRowHeight);
}

void ConfigPanel::configReset() {
    for (int i = 0; i < m_model.size(); ++i) m_wordRows[static_cast<std::size_t>(i)]->setConfigAddress(m_model.address(i));
    configChanged();
    layOutPage();
}

void ConfigPanel::configChanged() {
    for (int i = 0; i < m_model.size(); ++i) {
        ConfigWordRow* row = m_wordRows[static_cast<std::size_t>(i)];
        // A half-typed word that already reads as the stored value stays as
        // the operator typed it.
        if (row->configWord() != m_model.word(i) || !row->editBox()->hasFocus()) row->setConfigWord(m_model.word(i));
    }
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) m_fieldRows[static_cast<std::size_t>(n)]->present(m_model.field(n));
    emit wordsChanged();
}

void ConfigPanel::wordEdited(int row) { m_model.editWord(row, m_wordRows[static_cast<std::size_t>(row)]->configWord()); }

void ConfigPanel::shareCaptionWidth(int width) {
    auto share = [width](TableRow* row) {
        const QSignalBlocker block(row);
        row->setHeaderWidth(width);
    };
    for (ConfigWordRow* row : m_wordRows) share(row);
    for (ConfigFieldRow* row : m_fieldRows) share(row);
}

void ConfigPanel::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layOutPage();
}
