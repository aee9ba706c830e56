#include "app/messages/qtoperatormessages.h"

#include <QApplication>

#include "app/messages/messagebox.h"
#include "app/windowing/ownerlock.h"
#include "qt/qtext.h"

namespace {
QMessageBox::Icon iconOf(OperatorMessages::Title title) {
    switch (title) {
        case OperatorMessages::Title::kError: return QMessageBox::Critical;
        case OperatorMessages::Title::kWarning: return QMessageBox::Warning;
        case OperatorMessages::Title::kMessage: break;
    }
    return QMessageBox::Information;
}

// The owner is disabled while a dialog of its own is open (OwnerLock), and
// the message comes from that dialog, or from the owner acting for it (the
// settings dialog opens the port through the main window): it goes over
// the dialog, or over the dialog that dialog has opened in turn.
QWidget* raisingWindow(QWidget* owner) {
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    while (window && !window->isEnabled()) {
        QWidget* dialog = OwnerLock::lockingWindow(window);
        if (!dialog) break;
        window = dialog;
    }
    return window;
}

int run(QWidget* owner, OperatorMessages::Title title, std::string_view text, QMessageBox::StandardButtons buttons) {
    return execMessageBoxOver(raisingWindow(owner), iconOf(title), toQString(OperatorMessages::titleText(title)),
                              toQMessage(text), buttons);
}
}  // namespace

void QtOperatorMessages::inform(Title title, std::string_view text) { run(m_owner, title, text, QMessageBox::Ok); }

bool QtOperatorMessages::confirm(Title title, std::string_view text) {
    return run(m_owner, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
