#pragma once
// A message box that belongs to the window raising it: a child of that
// window, above it (on top of everything when the window stays on top, as
// the program's dialogs do), modal to it alone, and the window gets the
// keyboard back once the box is answered. A box parented to another window,
// or without the stay-on-top state, opens under the dialog that raised it,
// which then ignores every click and looks frozen.

#include <QMessageBox>

// Shows the box and returns the button pressed. window null: a box of the
// whole program, over whatever is active.
QMessageBox::StandardButton execMessageBoxOver(QWidget* window, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
