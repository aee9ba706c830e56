#pragma once
// One row of the configuration grid: a header strip with a caption section
// and a value section, and an in-place editor that lies over the value
// section while the operator edits. The word and field rows differ only in
// their editor.

#include <QAccessible>
#include <QWidget>

class QHeaderView;
class QStandardItemModel;

class TableRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 24;
    static constexpr int kStripHeight = 23;
    static constexpr int kInitialCaptionWidth = 100;

    QString caption() const;
    void setCaption(const QString& caption);
    // Width of the caption section in pixels; the value section takes the rest.
    int headerWidth() const;
    void setHeaderWidth(int width);

    QString valueText() const;
    QHeaderView* header() const { return m_header; }
    QWidget* inPlaceEditor() const { return m_editor; }
    // What the row is to assistive technology: an editable text for a word,
    // a combo box for a field.
    QAccessible::Role accessibleRole() const { return m_role; }
    // What a click on the strip does: the editor appears and takes the focus.
    void showEditor();

signals:
    // The operator resized a section (0 caption, 1 value), after the row has
    // laid itself out again.
    void sectionResize(int section, int width);

protected:
    TableRow(QAccessible::Role role, QWidget* parent);
    // The editor becomes a child of the row, hidden until the strip is clicked.
    void setEditor(QWidget* editor);
    void setValueText(const QString& text);
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();

    QStandardItemModel* m_sections;
    QHeaderView* m_header;
    QWidget* m_editor = nullptr;
    bool m_settingWidth = false;
    QAccessible::Role m_role;
};
