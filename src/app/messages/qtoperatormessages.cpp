#include "app/messages/qtoperatormessages.h"

#include <QApplication>
#include <QMessageBox>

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
// that dialog, staying on top of it, is the one asking: a box over the owner
// would lie under the dialog. The box goes over the active window then, or
// when none takes input, over the one shown window that still does.
QWidget* boxParent(QWidget* owner) {
    if (owner && owner->isEnabled()) return owner;
    QWidget* active = QApplication::activeWindow();
    if (!owner || (active && active->isEnabled())) return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isEnabled()) return window;
    return nullptr;
}

int run(QWidget* owner, OperatorMessages::Title title, std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(iconOf(title), toQString(OperatorMessages::titleText(title)), toQMessage(text), buttons,
                    boxParent(owner));
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec();
}
}  // namespace

void QtOperatorMessages::inform(Title title, std::string_view text) { run(m_owner, title, text, QMessageBox::Ok); }

bool QtOperatorMessages::confirm(Title title, std::string_view text) {
    return run(m_owner, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}
