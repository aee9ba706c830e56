#pragma once
// The table of an area hex view: header row, address column and the words of
// the rows on screen, drawn straight from the area's buffers so that a huge
// area costs no more than a small one. It edits one word at a time in a
// four-character cell editor.

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QPainter;
class HexViewGeometry;
class AreaImage;

class HexGridTable : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 15;
    static constexpr int kLineWidth = 1;
    static constexpr int kBorder = 1;
    static constexpr int kAddressWidth = 50;

    HexGridTable(AreaImage& area, HexViewGeometry& geometry, QWidget* parent = nullptr);

    static int dataColumnWidth(int format);
    static int gridWidth(int format);
    // Fully visible data rows at the table's present height.
    int fittingRows() const;

    // The cell rectangle of a data or header cell (row 0 is the header,
    // column 0 the address column).
    QRect cellRect(int row, int column) const;

    // What the table shows: the area's words in the view's geometry.
    const AreaImage& area() const { return m_area; }
    const HexViewGeometry& viewGeometry() const { return m_geometry; }

    // The open cell editor, or nullptr.
    QLineEdit* cellEditor() const;
    void closeEditor();

    // A read-only table still pages and moves its current cell, but opens no
    // editor, so no key, click or paste reaches the area's words. Setting it
    // closes an open editor.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    static const QColor& gridColour();

signals:
    // The scroll position changed through the keyboard.
    void positionChanged();
    // The operator's typing changed a word of the area.
    void wordEdited();
    // Wheel turned by this many rows (positive: towards the end).
    void wheelRows(int rows);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Feeds a key to the view's paging rules; true when it was used.
    bool navigate(QKeyEvent* event);
    void openEditor(QKeyEvent* firstKey);
    void editorTextEdited(const QString& text);
    bool cellAt(const QPoint& point, int& row, int& column) const;
    void paintCell(QPainter& painter, int row, int column);

    AreaImage& m_area;
    HexViewGeometry& m_geometry;
    QLineEdit* m_editor;
    std::int64_t m_editedWord = -1;
    bool m_forwarding = false;
    bool m_readOnly = false;
};
