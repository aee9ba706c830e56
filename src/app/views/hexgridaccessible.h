#pragma once
// The hex table of an area view as assistive technology (and a test through
// it) sees it. The table paints its words itself, so Qt alone would show a
// bare panel; this exposes it as a table of the whole area: one row per
// row of words, a row header with the row's address ("000000"), a column
// header as the view draws it ("00/08"), and each word as its four hex
// digits. Rows off screen are there too, with no rectangle.

#include <QAccessibleWidget>
#include <map>
#include <tuple>

class HexGridTable;

class HexGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit HexGridAccessible(HexGridTable* table);
    ~HexGridAccessible() override;

    // QAccessibleInterface
    QAccessible::Role role() const override { return QAccessible::Table; }
    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTableInterface
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // What the cells read through.
    enum class Part { kWord, kRowHeader, kColumnHeader };
    HexGridTable* table() const;
    QString partText(Part part, int row, int column) const;
    // On screen, in global coordinates; empty off screen.
    QRect partRect(Part part, int row, int column) const;
    // The row and column (0-based, of the whole area) of the current cell.
    std::pair<int, int> currentCell() const;
    // One interface per part, made on first use and kept (Qt's registry
    // owns it until this table goes).
    QAccessibleInterface* part(Part part, int row, int column) const;

private:
    mutable std::map<std::tuple<Part, int, int>, QAccessible::Id> m_parts;
};
