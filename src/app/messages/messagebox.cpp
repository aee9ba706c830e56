#include "app/messages/messagebox.h"

#include <QPointer>

QMessageBox::StandardButton execMessageBoxOver(QWidget* window, QMessageBox::Icon icon, const QString& title,
                                               const QString& text, QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton) {
    if (window) window = window->window();
    QMessageBox box(icon, title, text, buttons, window);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    // A window not yet shown (start-up) cannot hold a box of its own. The
    // modality first: a message box sets its window kind anew with it.
    box.setWindowModality(window && window->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    if (window && window->isVisible()) {
        window->activateWindow();
        if (focus) focus->setFocus(Qt::OtherFocusReason);
    }
    return pressed;
}
