#pragma once
// How the program owns a dialog that is a window of its own. The owner of
// such a dialog takes no input while the dialog is open: it is disabled on
// opening and enabled again, and given the keyboard back, on closing. The
// dialog therefore cannot be a Qt child of its owner, since Qt disables a
// disabled widget's child windows with it; it has no Qt parent and goes
// when its owner goes. Every dialog of this kind (job, chip editor, chip
// properties, settings, password, device test) holds one of these.
//
// The locks also say which dialog a disabled window waits for
// (lockingWindow), so that a message raised on the owner's behalf goes over
// the dialog the operator is looking at.

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

class OwnerLock {
public:
    // window is deleted with owner (never, when owner is null). Whoever
    // deletes the window earlier may: the connection goes with it.
    OwnerLock(QWidget* window, QWidget* owner) : m_window(window), m_owner(owner) {
        if (owner) QObject::connect(owner, &QObject::destroyed, window, [window] { delete window; });
        locks().push_back(this);
    }
    ~OwnerLock() { std::erase(locks(), this); }
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    void lock() {
        m_locked = true;
        if (m_owner) m_owner->setEnabled(false);
    }
    // The owner takes input again and, when it is shown, the keyboard: the
    // window system would otherwise hand it to whatever lies below.
    void unlock() {
        m_locked = false;
        if (!m_owner) return;
        m_owner->setEnabled(true);
        if (m_owner->isVisible()) m_owner->activateWindow();
    }
    QWidget* owner() const { return m_owner; }

    // The shown dialog that keeps owner disabled, or null.
    static QWidget* lockingWindow(const QWidget* owner) {
        for (const OwnerLock* lock : locks())
            if (lock->m_locked && lock->m_owner == owner && lock->m_window->isVisible()) return lock->m_window;
        return nullptr;
    }

private:
    // Every dialog lives on the interface thread.
    static std::vector<OwnerLock*>& locks() {
        static std::vector<OwnerLock*> all;
        return all;
    }

    QWidget* m_window;
    QPointer<QWidget> m_owner;
    bool m_locked = false;
};
