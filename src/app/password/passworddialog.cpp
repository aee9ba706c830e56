#include "app/password/passworddialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "app/windowing/accessibility.h"
#include "app/windowing/dialogwindow.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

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

constexpr QSize kDesignedSize(377, 92);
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
    defaultsNote = new QLabel(this);
    defaultsNote->setWordWrap(true);
    defaultsNote->hide();
    okButton = new QPushButton(QStringLiteral("Ok"), this);
    cancelButton = new QPushButton(QStringLiteral("Отмена"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(passwordEdit);
    layout->addWidget(defaultsNote);
    layout->addLayout(buttons);

    fixDialogSize(this, kDesignedSize);
    connect(passwordEdit, &QLineEdit::returnPressed, this, [this] { finish(true); });
    connect(okButton, &QPushButton::clicked, this, [this] { finish(true); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { finish(false); });
}

// A check of the defaults still running holds its thread until it ends.
PasswordDialog::~PasswordDialog() {
    if (m_defaultsCheck.joinable()) m_defaultsCheck.join();
}

int PasswordDialog::AskPassword() {
    checkDefaults();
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

void PasswordDialog::checkDefaults() {
    if (m_defaultsCheck.joinable()) m_defaultsCheck.join();
    m_defaultsCheck = std::thread([this, store = m_store] {
        std::vector<int> levels = store.levelsOnDefault();
        // Queued: the dialog's destructor waits for this thread, so the
        // dialog is there when the call is posted.
        QMetaObject::invokeMethod(
            this, [this, levels = std::move(levels)] { showDefaults(levels); }, Qt::QueuedConnection);
    });
}

void PasswordDialog::showDefaults(const std::vector<int>& levels) {
    QStringList lines;
    for (const int level : levels)
        lines << toQString(
                     "Пароль уровня %1 не изменён: установлен пароль по умолчанию. "
                     "Смените его командой brisel18-password %1."_w)
                     .arg(level);
    defaultsNote->setText(lines.join(QLatin1Char('\n')));
    defaultsNote->setVisible(!lines.isEmpty());
    // Room for the note under the box, its lines wrapped at the dialog's
    // width, or none once it is gone.
    const int width = std::max(kDesignedSize.width(), minimumSizeHint().width());
    setFixedSize(width,
                 std::max({kDesignedSize.height(), minimumSizeHint().height(), layout()->totalHeightForWidth(width)}));
    layout()->activate();
    emit defaultsChecked();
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
