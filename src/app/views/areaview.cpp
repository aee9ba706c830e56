#include "app/views/areaview.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include "app/views/hexgridtable.h"

namespace {
// The scroll bar sits two pixels right of the table; the box is 25 pixels
// wider than the table.
constexpr int kScrollGap = 2;
constexpr int kScrollWidth = 16;
constexpr int kBoxExtraWidth = 25;
}  // namespace

AreaView::AreaView(AreaImage& area, QWidget* parent)
    : QGroupBox(parent),
      m_area(area),
      m_table(new HexGridTable(m_area, m_geometry, this)),
      m_scroll(new QScrollBar(Qt::Vertical, this)) {
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setSingleStep(1);
    m_area.setDisplay(this);
    connect(m_scroll, &QScrollBar::valueChanged, this, &AreaView::scrolled);
    connect(m_table, &HexGridTable::positionChanged, this, &AreaView::syncScrollBar);
    connect(m_table, &HexGridTable::wheelRows, this,
            [this](int rows) { m_scroll->setValue(m_scroll->value() + rows); });
    setDisplayFormat(HexViewGeometry::kFormatNarrow);
}

AreaView::~AreaView() { m_area.setDisplay(nullptr); }

void AreaView::setDisplayFormat(int format) {
    m_table->closeEditor();
    m_geometry.setFormat(format);
    refreshView();
}

void AreaView::placeChildren() {
    const int gridWidth = HexGridTable::gridWidth(m_geometry.format());
    setFixedWidth(gridWidth + kBoxExtraWidth);
    const QRect inside = contentsRect();
    m_table->setGeometry(inside.left(), inside.top(), gridWidth, inside.height());
    m_scroll->setGeometry(inside.left() + gridWidth + kScrollGap, inside.top(), kScrollWidth, inside.height());
}

void AreaView::refreshView() {
    const std::int64_t first = m_geometry.firstWord();
    placeChildren();
    m_geometry.setVisibleRows(m_table->fittingRows());
    m_geometry.setWordCount(m_area.count());
    m_geometry.relayout(first);
    syncScrollBar();
    repaintView();
}

void AreaView::repaintView() {
    m_geometry.keepCurrentRowVisible();
    m_table->update();
}

void AreaView::syncScrollBar() {
    const QSignalBlocker block(m_scroll);
    m_scroll->setRange(0, m_geometry.maximum());
    m_scroll->setPageStep(std::max(m_geometry.largeChange(), 1));
    m_scroll->setValue(m_geometry.position());
}

void AreaView::scrolled(int position) {
    m_table->closeEditor();
    m_geometry.setPosition(position);
    m_table->setFocus();
    repaintView();
}

void AreaView::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    refreshView();
}
