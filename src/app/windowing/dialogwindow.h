#pragma once
// The frame of the program's small dialogs: a fixed dialog border without
// title-bar buttons, always on top, centred on the screen.

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The dialog's designed client size, or larger where this system's fonts
// need more room for a text; either way the operator cannot resize it.
inline void fixDialogSize(QWidget* window, QSize designed) {
    window->setFixedSize(window->minimumSizeHint().expandedTo(designed));
}

inline void showCentred(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
    window->raise();
}
