#pragma once
// The password dialog: the operator's entry decides the access level of the
// administrative commands (0, 1 or 2). The entry shows one "*" a character;
// it is compared in lower case with the two stored password hashes and
// cleared from the box as soon as it has been checked.

#include <QWidget>
#include <string>

#include "app/windowing/ownerlock.h"
#include "qt/passwordstore.h"

class QEventLoop;
class QLineEdit;
class QPushButton;

class PasswordDialog : public QWidget {
    Q_OBJECT
public:
    // The dialog is deleted with owner; owner takes no input while it is open.
    explicit PasswordDialog(QWidget* owner = nullptr);

    // Where the password hashes are read; the user's "access.ini" unless set.
    void setPasswordStore(PasswordStore store) { m_store = std::move(store); }

    // Shows the dialog and waits, with the interface running, for "Ok"
    // (Enter in the entry box) or "Отмена" (Escape); returns the level the
    // entry gives, 0 for a wrong entry and for "Отмена".
    int AskPassword();

    QLineEdit* passwordEdit = nullptr;
    QPushButton* okButton = nullptr;  // "Ok"
    QPushButton* cancelButton = nullptr;  // "Отмена"

signals:
    // The dialog is shown and waits for the entry (for tests and the
    // main window's status).
    void waitingForEntry();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A close from the window system counts as "Отмена".
    void closeEvent(QCloseEvent* event) override;

private:
    void finish(bool confirmed);
    // The level entry gives, under a busy cursor.
    int checkEntry(const std::string& entry);

    OwnerLock m_lock;
    PasswordStore m_store;
    QEventLoop* m_loop = nullptr;
    bool m_confirmed = false;
    bool m_cancelled = false;
};
