#include "app/config/tablerow.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QStandardItemModel>

#include "app/config/tablerowaccessible.h"
#include "app/windowing/accessibility.h"

namespace {
QAccessibleInterface* rowInterface(QObject* object) {
    auto* row = qobject_cast<TableRow*>(object);
    return row ? new TableRowAccessible(row, row->accessibleRole()) : nullptr;
}
}  // namespace

TableRow::TableRow(QAccessible::Role role, QWidget* parent)
    : QWidget(parent),
      m_sections(new QStandardItemModel(0, 2, this)),
      m_header(new QHeaderView(Qt::Horizontal, this)),
      m_role(role) {
    registerAccessible(rowInterface);
    setFixedHeight(kRowHeight);
    m_sections->setHeaderData(0, Qt::Horizontal, QString());
    m_sections->setHeaderData(1, Qt::Horizontal, QString());
    m_header->setModel(m_sections);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setAttribute(Qt::WA_Hover);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_header->setMinimumSectionSize(0);
    m_header->setSectionResizeMode(0, QHeaderView::Interactive);
    m_header->setStretchLastSection(true);
    m_header->resizeSection(0, kInitialCaptionWidth);
    m_header->setGeometry(0, 0, width(), kStripHeight);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int) { showEditor(); });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int section, int, int newSize) {
        layOut();
        // The value section follows the row's width; only the operator's own
        // resizing of the caption is news for the other rows.
        if (section == 0 && !m_settingWidth) emit sectionResize(section, newSize);
    });
}

QString TableRow::caption() const { return m_sections->headerData(0, Qt::Horizontal).toString(); }

void TableRow::setCaption(const QString& caption) { m_sections->setHeaderData(0, Qt::Horizontal, caption); }

int TableRow::headerWidth() const { return m_header->sectionSize(0); }

void TableRow::setHeaderWidth(int width) {
    m_settingWidth = true;
    m_header->resizeSection(0, std::max(width, 0));
    m_settingWidth = false;
    layOut();
}

QString TableRow::valueText() const { return m_sections->headerData(1, Qt::Horizontal).toString(); }

void TableRow::setValueText(const QString& text) { m_sections->setHeaderData(1, Qt::Horizontal, text); }

void TableRow::setEditor(QWidget* editor) {
    m_editor = editor;
    m_editor->setParent(this);
    m_editor->hide();
    m_editor->installEventFilter(this);
    layOut();
}

void TableRow::showEditor() {
    if (m_editor == nullptr) return;
    layOut();
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus(Qt::MouseFocusReason);
}

void TableRow::layOut() {
    m_header->setGeometry(0, 0, width(), kStripHeight);
    if (m_editor == nullptr) return;
    const int caption = headerWidth();
    const int value = std::max(width() - caption, 0);
    m_editor->setGeometry(caption + 1, 0, value < 2 ? 0 : value - 1, kStripHeight);
}

void TableRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

namespace {
// Whether the focus is in editor or in a window of its own, such as its
// drop-down list. A double-click opens that list from inside the editor's
// first focus, without the popup's own focus reason.
bool holdsFocus(const QWidget* editor) {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor) return true;
    return false;
}
}  // namespace

bool TableRow::eventFilter(QObject* watched, QEvent* event) {
    // The editor's drop-down list takes the focus while it is open; that is
    // no leaving.
    if (watched == m_editor && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !holdsFocus(m_editor))
        m_editor->hide();
    return QWidget::eventFilter(watched, event);
}
