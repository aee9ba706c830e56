#pragma once
// The password dialog: the operator's entry decides the access level of the
// administrative commands (0, 1 or 2). The entry shows one "*" a character;
// it is compared in lower case with the two stored password hashes and
// cleared from the box as soon as it has been checked. A level that still
// opens with its default password, which is public, is named under the box
// with the command that changes it.

#include <QWidget>
#include <string>
#include <thread>
#include <vector>

#include "app/windowing/ownerlock.h"
#include "qt/passwordstore.h"

class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;

class PasswordDialog : public QWidget {
    Q_OBJECT
public:
    // The dialog is deleted with owner; owner takes no input while it is open.
    explicit PasswordDialog(QWidget* owner = nullptr);
    ~PasswordDialog() override;

    // Where the password hashes are read; the user's "access.ini" unless set.
    void setPasswordStore(PasswordStore store) { m_store = std::move(store); }
    const PasswordStore& passwordStore() const { return m_store; }

    // Shows the dialog and waits, with the interface running, for "Ok"
    // (Enter in the entry box) or "Отмена" (Escape); returns the level the
    // entry gives, 0 for a wrong entry and for "Отмена".
    int AskPassword();

    QLineEdit* passwordEdit = nullptr;
    QLabel* defaultsNote = nullptr;   // the levels on their default password; hidden when none
    QPushButton* okButton = nullptr;  // "Ok"
    QPushButton* cancelButton = nullptr;  // "Отмена"

signals:
    // The dialog is shown and waits for the entry (for tests and the
    // main window's status).
    void waitingForEntry();
    // The levels on their default password are known and shown (for tests).
    void defaultsChecked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A close from the window system counts as "Отмена".
    void closeEvent(QCloseEvent* event) override;

private:
    void finish(bool confirmed);
    // The level entry gives, under a busy cursor.
    int checkEntry(const std::string& entry);
    // Asks the store which levels are on their default password, beside
    // the interface (a password check each), and shows them when known.
    void checkDefaults();
    void showDefaults(const std::vector<int>& levels);

    OwnerLock m_lock;
    PasswordStore m_store;
    QEventLoop* m_loop = nullptr;
    bool m_confirmed = false;
    bool m_cancelled = false;
    std::thread m_defaultsCheck;
};
