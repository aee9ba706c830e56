#pragma once
// Keeping a window of its own on its screen: its client area, with the
// window manager's title bar above it, inside the screen's available area
// (the desktop's panels left out). A place remembered from a larger screen,
// or one the window manager would choose under the mouse, can otherwise
// leave the window's lower part, or its title bar, where nobody can reach.

#include <QRect>

class QWidget;

// Room for the window manager's title bar above a window's client area,
// known only once the window has been framed.
inline constexpr int kTitleAllowance = 32;

// The height of window's frame above its client area: the window manager's
// once it has framed the window, else kTitleAllowance.
int titleHeight(const QWidget& window);

// client (a window's client area, in screen coordinates) moved, and shrunk
// where it is larger than available, so that it lies inside available with
// title pixels above it.
QRect keptInside(QRect client, int title, const QRect& available);
