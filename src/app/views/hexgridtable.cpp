#include "app/views/hexgridtable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

#include "app/views/hexgridaccessible.h"
#include "app/windowing/accessibility.h"
#include "image/hexviewgeometry.h"
#include "image/areaimage.h"
#include "qt/qtext.h"

namespace {

// The cell editor takes up to four letters or digits and shows letters in
// upper case; whether they are hex is the area's to judge.
class WordEditValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        if (input.size() > 4) return Invalid;
        for (const QChar c : input)
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
                return Invalid;
        return Acceptable;
    }
};

const QColor kFocusBackground(64, 128, 128);
const QColor kLineColour(160, 160, 160);

QString hexText(std::uint32_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char text[8];
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
    return QString::fromLatin1(text, digits);
}

bool isWordKey(const QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    const char32_t c = text.at(0).unicode();
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QAccessibleInterface* tableInterface(QObject* object) {
    auto* table = qobject_cast<HexGridTable*>(object);
    return table ? new HexGridAccessible(table) : nullptr;
}

}  // namespace

HexGridTable::HexGridTable(AreaImage& area, HexViewGeometry& geometry, QWidget* parent)
    : QWidget(parent), m_area(area), m_geometry(geometry), m_editor(new QLineEdit(this)) {
    registerAccessible(tableInterface);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    m_editor->hide();
    m_editor->setFrame(false);
    m_editor->setMaxLength(4);
    m_editor->setValidator(new WordEditValidator(m_editor));
    m_editor->setTextMargins(1, 0, 0, 0);
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, &HexGridTable::editorTextEdited);
}

const QColor& HexGridTable::gridColour() {
    static const QColor colour(234, 242, 227);
    return colour;
}

int HexGridTable::dataColumnWidth(int format) { return format == HexViewGeometry::kFormatWide ? 40 : 45; }

int HexGridTable::gridWidth(int format) { return format == HexViewGeometry::kFormatWide ? 708 : 420; }

int HexGridTable::fittingRows() const {
    const int pitch = kRowHeight + kLineWidth;
    const int below = height() - 2 * kBorder - pitch;  // under the header row
    return below < kRowHeight ? 0 : (below - kRowHeight) / pitch + 1;
}

QRect HexGridTable::cellRect(int row, int column) const {
    const int pitch = kRowHeight + kLineWidth;
    const int width = dataColumnWidth(m_geometry.format());
    const int x = column == 0 ? kBorder : kBorder + kAddressWidth + kLineWidth + (column - 1) * (width + kLineWidth);
    return {x, kBorder + row * pitch, column == 0 ? kAddressWidth : width, kRowHeight};
}

bool HexGridTable::cellAt(const QPoint& point, int& row, int& column) const {
    const int pitch = kRowHeight + kLineWidth;
    row = (point.y() - kBorder) / pitch;
    const int x = point.x() - kBorder - kAddressWidth - kLineWidth;
    if (row < 1 || row > m_geometry.drawnRows() || x < 0) return false;
    column = x / (dataColumnWidth(m_geometry.format()) + kLineWidth) + 1;
    return column <= m_geometry.wordsPerRow();
}

QLineEdit* HexGridTable::cellEditor() const { return m_editor->isVisible() ? m_editor : nullptr; }

void HexGridTable::paintCell(QPainter& painter, int row, int column) {
    const QRect r = cellRect(row, column);
    const QPoint textAt(r.left() + 3, r.top() + 2 + painter.fontMetrics().ascent());
    if (row == 0 || column == 0) {
        painter.fillRect(r, palette().button());
        QString text;
        if (row == 0 && column > 0) {
            text = QString::fromStdString(HexViewGeometry::headerText(m_geometry.format(), column - 1));
        } else if (row > 0) {
            const std::int64_t first = m_geometry.firstWord() + static_cast<std::int64_t>(row - 1) * m_geometry.wordsPerRow();
            if (first < m_geometry.wordCount()) text = hexText(static_cast<std::uint32_t>(m_area.start() + first), 6);
        }
        painter.setPen(Qt::black);
        painter.drawText(textAt, text);
        return;
    }
    const bool focused = row == m_geometry.currentRow() && column == m_geometry.currentColumn() &&
                         (hasFocus() || m_editor->isVisible());
    painter.fillRect(r, focused ? kFocusBackground : gridColour());
    const std::int64_t j = m_geometry.wordAt(row, column);
    if (j < 0 || j >= m_area.count() || j >= m_area.reference().count()) return;
    const std::uint16_t word = m_area.image().data()[j];
    QColor pen = focused ? QColor(Qt::yellow) : QColor(Qt::darkBlue);
    if (!focused && word != m_area.reference().data()[j]) pen = Qt::red;
    painter.setPen(pen);
    painter.drawText(textAt, hexText(word, 4));
}

void HexGridTable::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), gridColour());
    const int rows = m_geometry.drawnRows();
    const int columns = m_geometry.wordsPerRow();
    painter.fillRect(QRect(kBorder, kBorder, width() - 2 * kBorder, height() - 2 * kBorder), kLineColour);
    const int pitch = kRowHeight + kLineWidth;
    // Below the last row the grid colour shows, as in a grid with rows left.
    const int usedHeight = kBorder + (rows + 1) * pitch;
    if (usedHeight < height() - kBorder)
        painter.fillRect(QRect(kBorder, usedHeight, width() - 2 * kBorder, height() - kBorder - usedHeight),
                         gridColour());
    // Fixed cells first, so that the font changes once per paint.
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    for (int column = 0; column <= columns; ++column) paintCell(painter, 0, column);
    for (int row = 1; row <= rows; ++row) paintCell(painter, row, 0);
    painter.setFont(font());
    for (int row = 1; row <= rows; ++row)
        for (int column = 1; column <= columns; ++column) paintCell(painter, row, column);
    painter.setPen(Qt::darkGray);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool HexGridTable::navigate(QKeyEvent* event) {
    using Key = HexViewGeometry::Key;
    const bool ctrl = event->modifiers() == Qt::ControlModifier;
    Key key;
    switch (event->key()) {
        case Qt::Key_PageUp: key = Key::PageUp; break;
        case Qt::Key_PageDown: key = Key::PageDown; break;
        case Qt::Key_Up: key = Key::Up; break;
        case Qt::Key_Down: key = Key::Down; break;
        case Qt::Key_Left: key = Key::Left; break;
        case Qt::Key_Right: key = Key::Right; break;
        case Qt::Key_Home: key = ctrl ? Key::CtrlHome : Key::Home; break;
        case Qt::Key_End: key = ctrl ? Key::CtrlEnd : Key::End; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: key = Key::Enter; break;
        default: return false;
    }
    const bool wasEditing = m_geometry.editing();
    const int position = m_geometry.position();
    m_geometry.handleKey(key);
    if (wasEditing && !m_geometry.editing()) closeEditor();
    m_geometry.keepCurrentRowVisible();
    if (m_geometry.position() != position) emit positionChanged();
    update();
    return true;
}

void HexGridTable::keyPressEvent(QKeyEvent* event) {
    if (m_editor->isVisible()) {
        // While a word is edited the keys belong to its editor; the ones it
        // leaves come back here and stop.
        if (!m_forwarding) {
            m_forwarding = true;
            QApplication::sendEvent(m_editor, event);
            m_forwarding = false;
        }
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        openEditor(nullptr);
        return;
    }
    if (isWordKey(event)) {
        openEditor(event);
        return;
    }
    if (!navigate(event)) QWidget::keyPressEvent(event);
}

bool HexGridTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_editor) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Escape: closeEditor(); return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: navigate(key); return true;
            case Qt::Key_Home:
            case Qt::Key_End:
                if (key->modifiers() == Qt::ControlModifier) return true;
                break;
            default: break;
        }
    } else if (event->type() == QEvent::FocusOut && m_editor->isVisible()) {
        closeEditor();
    }
    return QWidget::eventFilter(watched, event);
}

void HexGridTable::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    if (readOnly) closeEditor();
}

void HexGridTable::openEditor(QKeyEvent* firstKey) {
    if (m_readOnly) return;
    const std::int64_t j = m_geometry.wordAt(m_geometry.currentRow(), m_geometry.currentColumn());
    if (j < 0 || j >= m_area.count()) return;
    m_editedWord = j;
    m_geometry.setEditing(true);
    m_editor->setGeometry(cellRect(m_geometry.currentRow(), m_geometry.currentColumn()));
    m_editor->setText(hexText(m_area.image().data()[j], 4));
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus();
    if (firstKey != nullptr) {
        QKeyEvent copy(firstKey->type(), firstKey->key(), firstKey->modifiers(), firstKey->text());
        QApplication::sendEvent(m_editor, &copy);
    }
    update();
}

void HexGridTable::closeEditor() {
    m_geometry.setEditing(false);
    m_editedWord = -1;
    if (!m_editor->isVisible()) return;
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    if (hadFocus) setFocus();
    update();
}

void HexGridTable::editorTextEdited(const QString& text) {
    const std::optional<std::string> typed = fromQString(text);
    std::string shown;
    if (!m_area.editWord(m_editedWord, typed.value_or(std::string()), shown)) return;
    if (!shown.empty()) m_editor->setText(QString::fromStdString(shown));
    update();
    emit wordEdited();
}

void HexGridTable::mousePressEvent(QMouseEvent* event) {
    int row = 0;
    int column = 0;
    closeEditor();
    setFocus();
    if (event->button() == Qt::LeftButton && cellAt(event->position().toPoint(), row, column) &&
        row <= std::max(m_geometry.visibleRows(), 1)) {
        m_geometry.setCurrentCell(row, column);
    }
    update();
}

void HexGridTable::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    openEditor(nullptr);
}

void HexGridTable::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) emit wheelRows(-3 * steps);
    event->accept();
}
