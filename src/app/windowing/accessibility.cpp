#include "app/windowing/accessibility.h"

#include <QAccessibleWidget>
#include <QDialog>

#include "app/config/tablerowaccessible.h"
#include "app/config/configfieldrow.h"
#include "app/config/configwordrow.h"
#include "app/views/hexgridaccessible.h"
#include "app/views/hexgridtable.h"

namespace {
// Qt asks once per class name up the object's class chain; the first
// answer counts.
QAccessibleInterface* programWidgets(const QString&, QObject* object) {
    if (auto* table = qobject_cast<HexGridTable*>(object)) return new HexGridAccessible(table);
    if (auto* field = qobject_cast<ConfigFieldRow*>(object)) return new TableRowAccessible(field, QAccessible::ComboBox);
    if (auto* word = qobject_cast<ConfigWordRow*>(object)) return new TableRowAccessible(word, QAccessible::EditableText);
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->windowType() == Qt::Dialog && !qobject_cast<QDialog*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}
}  // namespace

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(programWidgets);
        return true;
    }();
    (void)installed;
}
