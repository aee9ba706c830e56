#include "app/views/hexgridaccessible.h"

#include <QGroupBox>

#include "app/views/hexgridtable.h"
#include "image/hexviewgeometry.h"
#include "image/areaimage.h"
#include "text/hextext.h"

namespace {
using Part = HexGridAccessible::Part;

// A word, a row header or a column header of the table.
class HexCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    HexCellAccessible(const HexGridAccessible* table, Part part, int row, int column)
        : m_table(table), m_part(part), m_row(row), m_column(column) {}

    bool isValid() const override { return m_table->isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_table->window(); }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return const_cast<HexGridAccessible*>(m_table); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name || t == QAccessible::Value ? m_table->partText(m_part, m_row, m_column) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return m_table->partRect(m_part, m_row, m_column); }
    QAccessible::Role role() const override {
        switch (m_part) {
            case Part::kRowHeader: return QAccessible::RowHeader;
            case Part::kColumnHeader: return QAccessible::ColumnHeader;
            case Part::kWord: break;
        }
        return QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = rect().isEmpty();
        if (m_part == Part::kWord) {
            s.selectable = true;
            s.focusable = true;
            s.focused = isSelected() && m_table->table()->hasFocus();
            s.readOnly = m_table->table()->isReadOnly();
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    bool isSelected() const override {
        return m_part == Part::kWord && m_table->currentCell() == std::make_pair(m_row, m_column);
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (m_part != Part::kWord) return {};
        return {m_table->part(Part::kColumnHeader, -1, m_column)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override {
        if (m_part != Part::kWord) return {};
        return {m_table->part(Part::kRowHeader, m_row, -1)};
    }
    QAccessibleInterface* table() const override { return const_cast<HexGridAccessible*>(m_table); }

private:
    const HexGridAccessible* m_table;
    Part m_part;
    int m_row;
    int m_column;
};
}  // namespace

HexGridAccessible::HexGridAccessible(HexGridTable* table) : QAccessibleWidget(table, QAccessible::Table) {}

HexGridAccessible::~HexGridAccessible() {
    for (const auto& [key, id] : m_parts) QAccessible::deleteAccessibleInterface(id);
}

HexGridTable* HexGridAccessible::table() const { return static_cast<HexGridTable*>(widget()); }

// The view's title (" Программная область: ") names the table.
QString HexGridAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Name) {
        if (const auto* box = qobject_cast<const QGroupBox*>(table()->parentWidget())) {
            QString title = box->title().trimmed();
            if (title.endsWith(QLatin1Char(':'))) title.chop(1);
            return title;
        }
    }
    return QAccessibleWidget::text(t);
}

int HexGridAccessible::columnCount() const { return table()->viewGeometry().wordsPerRow(); }

int HexGridAccessible::rowCount() const {
    const std::int64_t words = table()->area().count();
    const int perRow = columnCount();
    return static_cast<int>((words + perRow - 1) / perRow);
}

QString HexGridAccessible::columnDescription(int column) const {
    return partText(Part::kColumnHeader, -1, column);
}

QString HexGridAccessible::rowDescription(int row) const { return partText(Part::kRowHeader, row, -1); }

QString HexGridAccessible::partText(Part which, int row, int column) const {
    const AreaImage& area = table()->area();
    const int perRow = columnCount();
    switch (which) {
        case Part::kColumnHeader:
            if (column < 0 || column >= perRow) return {};
            return QString::fromStdString(HexViewGeometry::headerText(table()->viewGeometry().format(), column));
        case Part::kRowHeader:
            if (row < 0 || row >= rowCount()) return {};
            return QString::fromStdString(ValueToHex(static_cast<std::uint32_t>(area.start() + row * perRow), 6));
        case Part::kWord: break;
    }
    const std::int64_t word = static_cast<std::int64_t>(row) * perRow + column;
    if (row < 0 || column < 0 || column >= perRow || word >= area.count()) return {};
    return QString::fromStdString(ValueToHex(area.image().data()[word], 4));
}

QRect HexGridAccessible::partRect(Part which, int row, int column) const {
    const HexViewGeometry& geometry = table()->viewGeometry();
    const int perRow = geometry.wordsPerRow();
    // The table's own rows count from 1 under its header row 0.
    int shownRow = 0;
    if (which != Part::kColumnHeader) {
        const std::int64_t offset = static_cast<std::int64_t>(row) * perRow - geometry.firstWord();
        if (offset < 0 || offset >= static_cast<std::int64_t>(geometry.drawnRows()) * perRow) return {};
        shownRow = static_cast<int>(offset / perRow) + 1;
    }
    const int shownColumn = which == Part::kRowHeader ? 0 : column + 1;
    const QRect local = table()->cellRect(shownRow, shownColumn);
    return QRect(table()->mapToGlobal(local.topLeft()), local.size());
}

std::pair<int, int> HexGridAccessible::currentCell() const {
    const HexViewGeometry& geometry = table()->viewGeometry();
    const std::int64_t word = geometry.wordAt(geometry.currentRow(), geometry.currentColumn());
    if (word < 0) return {-1, -1};
    return {static_cast<int>(word / geometry.wordsPerRow()), static_cast<int>(word % geometry.wordsPerRow())};
}

QAccessibleInterface* HexGridAccessible::part(Part which, int row, int column) const {
    const auto key = std::make_tuple(which, row, column);
    if (const auto found = m_parts.find(key); found != m_parts.end())
        return QAccessible::accessibleInterface(found->second);
    auto* made = new HexCellAccessible(this, which, row, column);
    m_parts.emplace(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* HexGridAccessible::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
    return part(Part::kWord, row, column);
}

int HexGridAccessible::selectedCellCount() const { return currentCell().first < 0 ? 0 : 1; }

QList<QAccessibleInterface*> HexGridAccessible::selectedCells() const {
    const auto [row, column] = currentCell();
    if (row < 0) return {};
    return {cellAt(row, column)};
}

int HexGridAccessible::childCount() const { return rowCount() * columnCount(); }

QAccessibleInterface* HexGridAccessible::child(int index) const {
    const int columns = columnCount();
    if (index < 0 || columns == 0) return nullptr;
    return cellAt(index / columns, index % columns);
}

int HexGridAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (child == nullptr || child->parent() != this || child->role() != QAccessible::Cell) return -1;
    auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
    return cell ? cell->rowIndex() * columnCount() + cell->columnIndex() : -1;
}

QAccessibleInterface* HexGridAccessible::childAt(int x, int y) const {
    const QPoint local = table()->mapFromGlobal(QPoint(x, y));
    const HexViewGeometry& geometry = table()->viewGeometry();
    for (int shownRow = 1; shownRow <= geometry.drawnRows(); ++shownRow) {
        for (int shownColumn = 1; shownColumn <= geometry.wordsPerRow(); ++shownColumn) {
            if (!table()->cellRect(shownRow, shownColumn).contains(local)) continue;
            const std::int64_t word = geometry.wordAt(shownRow, shownColumn);
            if (word < 0) return nullptr;
            return cellAt(static_cast<int>(word / geometry.wordsPerRow()), static_cast<int>(word % geometry.wordsPerRow()));
        }
    }
    return nullptr;
}

QAccessibleInterface* HexGridAccessible::focusChild() const {
    if (!table()->hasFocus()) return nullptr;
    const auto [row, column] = currentCell();
    return row < 0 ? nullptr : cellAt(row, column);
}

void* HexGridAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}
