/*
 * Answers assistive technology's queries for name and value straight from the row's caption and
 * value text, leaving the other text kinds to Qt's base class.
 */
#include "app/config/tablerowaccessible.h"

#include "app/config/tablerow.h"

TableRowAccessible::TableRowAccessible(TableRow* row, QAccessible::Role role) : QAccessibleWidget(row, role) {}

QString TableRowAccessible::text(QAccessible::Text t) const {
    const auto* row = static_cast<const TableRow*>(widget());
    switch (t) {
        case QAccessible::Name: return row->caption();
        case QAccessible::Value: return row->valueText();
        default: return QAccessibleWidget::text(t);
    }
}
