#pragma once
// The owner of a dialog takes no input while the dialog is open: it is
// disabled on opening and enabled again on closing. Such a dialog cannot be
// a child of its owner, since Qt disables a disabled widget's child windows
// with it; it is a window of its own that goes when its owner goes.

#include <QPointer>
#include <QWidget>

class OwnerLock {
public:
    // window is deleted with owner (none when owner is null).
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
