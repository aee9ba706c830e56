#pragma once
// The program's own widgets as assistive technology sees them: the area
// views' hex tables and the configuration rows, which paint their texts
// themselves, and the dialogs that are windows of their own rather than
// QDialogs (settings, password, device test), which read as dialogs.

// Installs the interfaces with Qt's accessibility, once; the widgets that
// need them call it when they are made.
void installAccessibility();
