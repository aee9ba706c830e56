#pragma once
// How the program owns a dialog that is a window of its own. The owner of
// such a dialog takes no input while the dialog is open: it is disabled on
// opening and enabled again on closing. The dialog therefore cannot be a Qt
// child of its owner, since Qt disables a disabled widget's child windows
// with it; it has no Qt parent and goes when its owner goes. Every dialog
// of this kind (job, chip editor, chip properties, settings, password,
// device test) holds one of these.

#include <QPointer>
#include <QWidget>

class OwnerLock {
public:
    // window is deleted with owner (never, when owner is null). Whoever
    // deletes the window earlier may: the connection goes with it.
    OwnerLock(QWidget* window, QWidget* owner) : m_owner(owner) {
        if (owner) QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
    }
    void lock() {
        if (m_owner) m_owner->setEnabled(false);
    }
    void unlock() {
        if (m_owner) m_owner->setEnabled(true);
    }
    QWidget* owner() const { return m_owner; }

private:
    QPointer<QWidget> m_owner;
};
