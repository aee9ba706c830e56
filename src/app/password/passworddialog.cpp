#include "app/password/passworddialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <thread>

#include "app/windowing/accessibility.h"
#include "app/windowing/dialogwindow.h"
#include "qt/qtext.h"

namespace {
// The entry box shows "*" for each character, whatever the style's own
// password character is.
class AsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
}  // namespace

PasswordDialog::PasswordDialog(QWidget* owner) : QWidget(nullptr, kDialogWindowFlags), m_lock(this, owner) {
    installAccessibility();
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Введите парль для предоставления доп. возможностей"));

    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* style = new AsteriskStyle;
    style->setParent(passwordEdit);
    passwordEdit->setStyle(style);
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(passwordEdit);
    layout->addLayout(buttons);

    fixDialogSize(this, QSize(377, 92));
    connect(passwordEdit, &QLineEdit::returnPressed, this, [this] { finish(true); });
    connect(okButton, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(false); });
}

int PasswordDialog::AskPassword() {
    showCentred(this);
    m_lock.lock();
    passwordEdit->clear();
    m_confirmed = false;
    m_cancelled = false;
    activateWindow();
    passwordEdit->setFocus();

    QEventLoop loop;
    m_loop = &loop;
    emit waitingForEntry();
    if (!m_confirmed && !m_cancelled) loop.exec();
    m_loop = nullptr;

    int level = 0;
    if (m_confirmed) {
        // Characters that Windows-1251 cannot hold are in no password.
        if (const std::optional<std::string> entry = fromQString(passwordEdit->text())) level = checkEntry(*entry);
    }
    passwordEdit->clear();
    m_lock.unlock();
    hide();
    return level;
}

// Argon2id takes about half a second by design. It runs beside the
// interface, which meanwhile shows the busy cursor and keeps painting; the
// operator's clicks and keys wait until the check is done.
int PasswordDialog::checkEntry(const std::string& entry) {
    const PasswordHashes hashes = m_store.hashes();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop wait;
    int level = 0;
    std::thread check([&] {
        level = AccessLevelFor(entry, hashes);
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    check.join();
    QApplication::restoreOverrideCursor();
    return level;
}

void PasswordDialog::finish(bool confirmed) {
    if (m_confirmed || m_cancelled) return;
    (confirmed ? m_confirmed : m_cancelled) = true;
    if (m_loop) m_loop->quit();
}

void PasswordDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        finish(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void PasswordDialog::closeEvent(QCloseEvent* event) {
    if (m_loop) {
        // The waiting opener hides the dialog itself.
        finish(false);
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
