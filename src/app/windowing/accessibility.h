#pragma once
// The program's own widgets as assistive technology sees them. Widgets that
// paint their texts themselves (the area views' hex tables, the
// configuration rows) bring their own interfaces and register how to make
// them; the dialogs that are windows of their own rather than QDialogs
// (settings, password, device test) read as dialogs.

#include <QAccessible>

// Makes the interface of object when it is of the widget class the maker
// knows; null otherwise.
using AccessibleMaker = QAccessibleInterface* (*)(QObject* object);

// Adds maker to the program's answers to Qt (once however often a widget
// asks) and installs them; a widget class calls it when an object of it is
// made.
void registerAccessible(AccessibleMaker maker);

// Installs the program's answers with Qt, once: the dialogs that are
// windows of their own call it when they are made.
void installAccessibility();
