#include "app/windowing/accessibility.h"

#include <QAccessibleWidget>
#include <QDialog>
#include <algorithm>
#include <vector>

namespace {
std::vector<AccessibleMaker>& makers() {
    static std::vector<AccessibleMaker> registered;
    return registered;
}

// Qt asks once per class name up the object's class chain; the first
// answer counts.
QAccessibleInterface* programWidgets(const QString&, QObject* object) {
    for (const AccessibleMaker maker : makers())
        if (QAccessibleInterface* made = maker(object)) return made;
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && widget->isWindow() && widget->windowType() == Qt::Dialog && !qobject_cast<QDialog*>(widget))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}
}  // namespace

void registerAccessible(AccessibleMaker maker) {
    installAccessibility();
    // Widgets are made on the interface thread alone.
    if (std::find(makers().begin(), makers().end(), maker) == makers().end()) makers().push_back(maker);
}

void installAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(programWidgets);
        return true;
    }();
    (void)installed;
}
