#pragma once
// A row of the configuration panel as assistive technology sees it: its
// caption as the name (the word's address, the field's name) and what the
// value section shows as the value (the word, the chosen option). The row
// draws both in a header strip, which alone would read as two unnamed
// header sections.

#include <QAccessibleWidget>

class TableRow;

class TableRowAccessible : public QAccessibleWidget {
public:
    // role: an editable text for a word, a combo box for a field.
    TableRowAccessible(TableRow* row, QAccessible::Role role);
    QString text(QAccessible::Text t) const override;
};
