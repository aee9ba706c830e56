// The settings dialog, the password dialog with its store, and the channel
// test dialog, driven as the operator drives them. Message boxes are
// answered by a recorder; the device is the simulator in simulated time.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <vector>

#include "app/channeltest/channeltestdialog.h"
#include "app/messages/qtoperatormessages.h"
#include "app/password/passworddialog.h"
#include "app/settings/portdevicebox.h"
#include "app/settings/settingsdialog.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "messageboxwatch.h"
#include "qt/joboptionsstore.h"
#include "qt/passwordstore.h"
#include "qt/qteventpump.h"
#include "qt/qtext.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

// Drives the password, settings and channel test dialogs by key presses and clicks on their
// widgets, and checks what they store, send and say. Boxes mostly end in a recorder that answers
// yes to questions and keeps title and text for later comparison. Channel tests run over a
// simulated port and clock, with an event pump whose hook lets a test act in the middle of a
// blocking wait. The tests share one temporary directory; several use the same access file and
// rely on its two default passwords staying as they are.
class RecordingMessages : public OperatorMessages {
public:
    void inform(Title title, std::string_view text) override { shown.push_back({title, std::string(text)}); }
    bool confirm(Title title, std::string_view text) override {
        shown.push_back({title, std::string(text)});
        return true;
    }
    struct Box {
        Title title;
        std::string text;
    };
    std::vector<Box> shown;
};

// The Qt pump, with a hook that acts at a chosen round of a wait.
class HookedPump : public EventPump {
public:
    void processEvents() override {
        ++calls;
        // The hook gets the count with this round included, so the first round passes 1. It runs
        // before Qt's own events of that round.
        if (onPump) onPump(calls);
        m_qt.processEvents();
    }
    int calls = 0;
    std::function<void(int)> onPump;

private:
    QtEventPump m_qt;
};

// The simulated device behind a port in simulated time; silent() stops it
// answering.
class SimulatedDevice {
public:
    SimulatedDevice() {
        std::string error;
        port.startDevice(DevSimOptions{}, error);
    }
    void silent() { port.setSilent(true); }
    // Frames the host has written.
    int frames() const { return static_cast<int>(port.writes.size()); }

    // The order of these members matters, as they are built from top to bottom: the port takes the
    // clock, and the link takes the port, clock, pump and flags. The constructor's body starts the
    // device when they all exist.
    SimulatedClock clock;
    SimulatedSerialPort port{clock};
    HookedPump pump;
    LinkFlags flags;
    DeviceLink link{port, clock, pump, flags};
};

// One paragraph of a message log. The colour must equal Qt::red exactly for red to be true;
// another shade counts as not red.
struct MessageLine {
    QString text;
    bool red;
};

// Walks the blocks of the edit's document in order and turns them into lines the tests can count.
// Empty blocks are left out: an empty document still holds one, and an empty block has no fragment
// to take a colour from.
std::vector<MessageLine> messageLines(QTextEdit* edit) {
    std::vector<MessageLine> lines;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        if (block.text().isEmpty()) continue;
        // The first fragment stands for the whole line, so a line of mixed colours is judged by
        // its beginning.
        const QColor colour = block.begin().fragment().charFormat().foreground().color();
        lines.push_back({block.text(), colour == Qt::red});
    }
    return lines;
}

// Recorded box texts are byte strings and the expected ones QString literals; this brings them to
// one form for QCOMPARE.
QString q(std::string_view cp1251Text) { return toQString(cp1251Text); }

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Only builds the name. No test makes the folder config beforehand, so the store that first
    // writes there has to.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("config/access.ini")); }
    JobOptionsStore jobStore() const { return JobOptionsStore(m_dir.filePath(QStringLiteral("config/settings.ini"))); }

    // Escape is tried on the entry field and on a button, since the key goes first to the widget
    // it is sent to, and the two kinds may treat it differently.
    enum class Finish { kEnter, kOk, kCancel, kEscape, kEscapeOnButton, kClose };

    // Types entry into the dialog once it waits, finishes it as told, and
    // returns the level; owner must be disabled during the wait.
    int enter(PasswordDialog& dialog, QWidget& owner, const QString& entry, Finish how) {
        bool ownerLocked = false;
        QString shown;
        const auto connection = connect(&dialog, &PasswordDialog::waitingForEntry, this, [&] {
            // AskPassword does not return until the entry is finished, so the input is queued
            // instead of made after the call. The zero timer fires in the event loop of that wait,
            // once the handlers of the signal have returned. With the dialog as its context, it is
            // dropped if the dialog goes first.
            QTimer::singleShot(0, &dialog, [&] {
                ownerLocked = !owner.isEnabled();
                QTest::keyClicks(dialog.passwordEdit, entry);
                // Read before the finish, because the field has to be empty once AskPassword
                // returns. It is what the screen shows, not the text: seven letters must give
                // seven asterisks.
                shown = dialog.passwordEdit->displayText();
                switch (how) {
                    case Finish::kEnter: QTest::keyClick(dialog.passwordEdit, Qt::Key_Return); break;
                    case Finish::kOk: QTest::mouseClick(dialog.okButton, Qt::LeftButton); break;
                    case Finish::kCancel: QTest::mouseClick(dialog.cancelButton, Qt::LeftButton); break;
                    case Finish::kEscape: QTest::keyClick(dialog.passwordEdit, Qt::Key_Escape); break;
                    case Finish::kEscapeOnButton: QTest::keyClick(dialog.okButton, Qt::Key_Escape); break;
                    case Finish::kClose: dialog.close(); break;
                }
            });
        });
        const int level = dialog.AskPassword();
        // The handler holds this call's local variables by reference. Left connected, it would run
        // again at the next call on the same dialog, type the entry twice and write into variables
        // that are gone.
        disconnect(connection);
        // On failure the Qt Test macros leave with a plain return, which does not compile in a
        // function that returns int. The void lambda gives them a place; a failed check ends the
        // lambda and marks the test failed, while the level is still returned.
        [&] {
            QVERIFY(ownerLocked);
            QCOMPARE(shown, QString(entry.size(), QLatin1Char('*')));
            QVERIFY(owner.isEnabled());
            QVERIFY(!dialog.isVisible());
            QVERIFY(dialog.passwordEdit->text().isEmpty());
        }();
        return level;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Has to run before the other tests that use iniPath(), since it starts from a file that does
    // not exist. Making the store object must not create it; the first call of hashes() must.
    void passwordStoreIsMadeFromDefaultHashes() {
        PasswordStore store(iniPath());
        QVERIFY(!QFile::exists(iniPath()));
        const PasswordHashes first = store.hashes();
        QVERIFY(QFile::exists(iniPath()));
        QVERIFY(QString::fromStdString(first.level1).startsWith(QStringLiteral("$argon2id$")));
        QCOMPARE(AccessLevelFor("quillbrookfen", first), 1);
        QCOMPARE(AccessLevelFor("wobbler", first), 2);
        // Read back as written, not made again.
        const PasswordHashes again = store.hashes();
        QCOMPARE(again.level1, first.level1);
        QCOMPARE(again.level2, first.level2);

        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(!content.contains("quillbrookfen"));
        QVERIFY(!content.contains("wobbler"));
        // Fails if either bit is set, so a file readable by the group alone is refused as well.
        QVERIFY(!(file.permissions() & (QFile::ReadOther | QFile::ReadGroup)));
    }

    void hashEditedInWithoutQuotesStillReads() {
        // QSettings reads an unquoted value with commas as a list.
        const QString path = m_dir.filePath(QStringLiteral("edited/access.ini"));
        QDir().mkpath(m_dir.filePath(QStringLiteral("edited")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An Argon2 hash has commas between its cost parameters. Written raw, without the quotes
        // QSettings would add, it reaches the store as a list that has to be joined again.
        file.write("[access]\nLevel1=" + QByteArray::fromStdString(*HashPassword("kestrel")) + "\n");
        // Closed before the store reads the path, because QFile buffers what is written and the
        // line might not be on the disk yet.
        file.close();
        const PasswordHashes hashes = PasswordStore(path).hashes();
        QCOMPARE(AccessLevelFor("kestrel", hashes), 1);
        // The missing level was filled in with its default.
        QCOMPARE(AccessLevelFor("wobbler", hashes), 2);
    }

    void administratorChangesAPassword() {
        const QString path = m_dir.filePath(QStringLiteral("changed/access.ini"));
        QString error;
        // A level other than 1 and 2 and an empty password are both refused, before the valid
        // change is made on the same path.
        QVERIFY(!SetAccessPassword(3, "x", error, path));
        QVERIFY(!SetAccessPassword(1, "", error, path));
        QVERIFY(SetAccessPassword(1, "Heron Lake", error, path));
        const PasswordHashes hashes = PasswordStore(path).hashes();
        // Set as "Heron Lake", the password opens in small and in capital letters, so case plays
        // no part in the comparison.
        QCOMPARE(AccessLevelFor("heron lake", hashes), 1);
        QCOMPARE(AccessLevelFor("HERON LAKE", hashes), 1);
        QCOMPARE(AccessLevelFor("quillbrookfen", hashes), 0);
        // The other level kept its default.
        QCOMPARE(AccessLevelFor("wobbler", hashes), 2);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lowered first, so the word is found in whatever case it might have been written.
        QVERIFY(!file.readAll().toLower().contains("heron"));
    }

    void passwordDialogLevels() {
        QWidget owner;
        // Declared after its parent and so destroyed before it, which takes it off the parent's
        // list of children. The other way round the owner would delete an object that lives on the
        // stack. The other tests with both on the stack keep the same order.
        PasswordDialog dialog(&owner);
        dialog.setPasswordStore(PasswordStore(iniPath()));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Введите парль для предоставления доп. возможностей"));
        QCOMPARE(dialog.passwordEdit->echoMode(), QLineEdit::Password);
        // One dialog serves the rows in turn, so a row also shows that nothing is left of the one
        // before. Case is ignored ("QUILLBROOKFEN" gives 1) but a trailing space is not ("wobbler
        // " gives 0), and a right password gives 0 when the dialog is cancelled, escaped or
        // closed.
        const struct {
            const char* entry;
            Finish how;
            int level;
        } cases[] = {
            {"QUILLBROOKFEN", Finish::kEnter, 1},
            {"wobbler ", Finish::kOk, 0},
            {"wobbler", Finish::kEnter, 2},
            // A wrong password after level 2 gives 0, which locks again.
            {"wobble", Finish::kOk, 0},
            {"", Finish::kOk, 0},
            {"WobBler", Finish::kOk, 2},
            {"wobbler", Finish::kCancel, 0},
            {"secret", Finish::kCancel, 0},
            {"wobbler", Finish::kEscape, 0},
            {"wobbler", Finish::kEscapeOnButton, 0},
            {"wobbler", Finish::kClose, 0},
        };
        for (const auto& c : cases) QCOMPARE(enter(dialog, owner, QString::fromUtf8(c.entry), c.how), c.level);
    }

    // A level that still opens with its public default password is named
    // under the box, with the command that changes it, until it is changed;
    // the note fits the dialog and never holds a password.
    void passwordDialogNamesTheLevelsOnTheirDefault() {
        // changed lists the levels given a new password before the dialog opens, named the levels
        // the note must then mention. Each row has its own folder, so a change made for one cannot
        // reach another.
        const struct {
            const char* folder;
            std::vector<int> changed;
            std::vector<int> named;
        } cases[] = {
            {"defaults-none-changed", {}, {1, 2}},
            {"defaults-level1-changed", {1}, {2}},
            {"defaults-level2-changed", {2}, {1}},
            {"defaults-both-changed", {1, 2}, {}},
        };
        for (const auto& c : cases) {
            const QString path = m_dir.filePath(QString::fromLatin1(c.folder) + QStringLiteral("/access.ini"));
            QString error;
            for (const int level : c.changed) QVERIFY(SetAccessPassword(level, "heron lake", error, path));
            QWidget owner;
            PasswordDialog dialog(&owner);
            dialog.setPasswordStore(PasswordStore(path));
            QString note;
            bool shown = false;
            bool fits = false;
            // The note is read at this signal, while the dialog is still up and laid out. The
            // click on cancel then lets AskPassword return, with 0. No disconnect is needed, as
            // the dialog lives for one row.
            connect(&dialog, &PasswordDialog::defaultsChecked, this, [&] {
                note = dialog.defaultsNote->text();
                shown = dialog.defaultsNote->isVisible();
                // heightForWidth is the height the wrapped text needs at the label's present
                // width; a lower label would cut off its last lines.
                fits = dialog.defaultsNote->height() >= dialog.defaultsNote->heightForWidth(dialog.defaultsNote->width());
                QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
            });
            QCOMPARE(dialog.AskPassword(), 0);
            QCOMPARE(shown, !c.named.empty());
            // The fit counts only for a visible note, since a hidden label need not have been
            // given its size. The folder name tells which row failed.
            QVERIFY2(!shown || fits, c.folder);
            QStringList expected;
            // One line for each named level, in rising order. A single arg() fills both places, as
            // it replaces every %1: level 2 gives "уровня 2" and "brisel18-password 2".
            for (const int level : c.named)
                expected << QStringLiteral("Пароль уровня %1 не изменён: установлен пароль по умолчанию. "
                                           "Смените его командой brisel18-password %1.")
                                .arg(level);
            if (shown) QCOMPARE(note, expected.join(QLatin1Char('\n')));
            QVERIFY(!note.contains(QStringLiteral("quillbrookfen")) && !note.contains(QStringLiteral("wobbler")));
        }
    }

    // The check takes about half a second: the cursor says so meanwhile,
    // and the interface goes on (a timer of it runs during the check).
    void passwordCheckShowsABusyCursor() {
        QWidget owner;
        PasswordDialog dialog(&owner);
        dialog.setPasswordStore(PasswordStore(iniPath()));
        bool busySeen = false;
        QTimer look;
        // Ticks come every 5 ms, also before and after the check, when there is no override cursor
        // and the pointer is null; so the flag keeps a sighting once made. If the check held up
        // the event loop, no tick would fall within it and the flag would stay false.
        connect(&look, &QTimer::timeout, this, [&busySeen] {
            const QCursor* cursor = QApplication::overrideCursor();
            busySeen = busySeen || (cursor && cursor->shape() == Qt::WaitCursor);
        });
        look.start(5);
        QCOMPARE(enter(dialog, owner, QStringLiteral("wobbler"), Finish::kEnter), 2);
        QVERIFY(busySeen);
        // The override cursor holds for the whole application, so one left behind would show over
        // the other windows too.
        QVERIFY(!QApplication::overrideCursor());
    }

    void dialogsGoWithTheirOwner() {
        auto* owner = new QWidget;
        // The dialogs are on the heap here because the owner's destructor deletes its children.
        // QPointer turns null when its object is destroyed, which is how the test sees it without
        // touching freed memory.
        QPointer<PasswordDialog> dop = new PasswordDialog(owner);
        OperatorSettings settings;
        JobOptions jobs;
        RecordingMessages messages;
        QPointer<SettingsDialog> cfg = new SettingsDialog(settings, jobs, jobStore(), {}, messages, owner);
        SimulatedDevice device;
        QPointer<ChannelTestDialog> test = new ChannelTestDialog(device.link, device.flags, messages, owner);
        delete owner;
        QVERIFY(dop.isNull());
        QVERIFY(cfg.isNull());
        QVERIFY(test.isNull());
    }

    // Escape is "Отмена" wherever the focus is: nothing stored, no port
    // opened, the owner free again.
    void escapeCancelsTheSettings() {
        QWidget owner;
        OperatorSettings settings = OperatorSettings::defaults();
        // Stored as 1 while every round unticks the box: a single round that stored its fields
        // would leave 0 here.
        settings.AskBeforeRead = 1;
        std::vector<int> opened;
        RecordingMessages messages;
        JobOptions jobs;
        SettingsDialog dialog(settings, jobs, jobStore(), [&](int n) { opened.push_back(n); return true; }, messages,
                              &owner);
        // Combo box, check box, text field and buttons each handle keys in their own way, and one
        // that kept Escape to itself would leave the dialog open.
        QWidget* const focusAt[] = {dialog.portNumber,   dialog.deviceBox, dialog.askBeforeRead,
                                    dialog.logFileEdit, dialog.okButton,  dialog.cancelButton};
        for (QWidget* control : focusAt) {
            dialog.ShowSettings();
            dialog.askBeforeRead->setChecked(false);
            QTest::keyClick(control, Qt::Key_Escape);
            QVERIFY2(!dialog.isVisible(), control->metaObject()->className());
            QVERIFY(owner.isEnabled());
        }
        QCOMPARE(settings.AskBeforeRead, 1);
        QVERIFY(opened.empty());
        QVERIFY(messages.shown.empty());
    }

    // One dialog goes through cancel, an empty port, a refused port, a reopened port and a new
    // one. Each step starts from the settings the last one left, so their order cannot be changed
    // freely.
    void settingsDialogFillsAndStores() {
        QWidget owner;
        OperatorSettings settings = OperatorSettings::defaults();
        settings.PortNumber = 3;
        settings.AskBeforeRead = 1;
        settings.AskBeforeProgram = 0;
        settings.ShowReport = 1;
        std::vector<int> opened;
        bool portOpens = true;
        RecordingMessages messages;
        JobOptions jobs;
        // Stands in for opening the port: it notes the number asked for and answers with
        // portOpens. That is captured by reference, so the test can change the answer while the
        // dialog is up.
        SettingsDialog dialog(settings, jobs, jobStore(), [&](int n) { opened.push_back(n); return portOpens; }, messages,
                          &owner);

        dialog.ShowSettings();
        QVERIFY(!owner.isEnabled());
        // Ten ports and an empty item at the end. Index n stands for port n + 1, so the stored
        // port 3 is shown at index 2 and index 10 is the empty item.
        QCOMPARE(dialog.portNumber->count(), 11);
        QCOMPARE(dialog.portNumber->currentIndex(), 2);
        QVERIFY(dialog.askBeforeRead->isChecked());
        QVERIFY(!dialog.askBeforeProgram->isChecked());
        QVERIFY(dialog.showReport->isChecked());
        QVERIFY(!dialog.speed->isEnabled());

        // "Отмена" after changing the options stores nothing.
        dialog.askBeforeRead->setChecked(false);
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QVERIFY(owner.isEnabled());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(settings.AskBeforeRead, 1);

        // The empty item: the options are stored all the same, the list goes
        // back to the stored port, nothing is opened and the dialog stays.
        dialog.ShowSettings();
        dialog.askBeforeProgram->setChecked(true);
        dialog.portNumber->setCurrentIndex(10);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].title, OperatorMessages::Title::kError);
        QCOMPARE(q(messages.shown[0].text), QStringLiteral("Некорректно выбран номер COM-порта."));
        QCOMPARE(settings.AskBeforeProgram, 1);
        QCOMPARE(dialog.portNumber->currentIndex(), 2);
        QVERIFY(opened.empty());
        QVERIFY(dialog.isVisible());
        QVERIFY(!owner.isEnabled());

        // A port that does not open keeps the old number and the dialog open.
        portOpens = false;
        dialog.portNumber->setCurrentIndex(6);
        dialog.showReport->setChecked(false);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        // Index 6 asked for port 7 and was refused, so the number stays 3 and the list returns to
        // index 2. The report option has changed all the same: options are stored whether or not
        // the port opens.
        QCOMPARE(opened, std::vector<int>{7});
        QCOMPARE(settings.PortNumber, 3);
        QCOMPARE(settings.ShowReport, 0);
        QCOMPARE(dialog.portNumber->currentIndex(), 2);
        QVERIFY(dialog.isVisible());

        // The same port again is reopened; success closes the dialog.
        portOpens = true;
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        // The list had gone back to index 2, so the second click asks for port 3, although that is
        // the number already stored.
        QCOMPARE(opened, (std::vector<int>{7, 3}));
        QVERIFY(!dialog.isVisible());
        QVERIFY(owner.isEnabled());

        // A new port.
        dialog.ShowSettings();
        dialog.portNumber->setCurrentIndex(9);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(opened.back(), 10);
        QCOMPARE(settings.PortNumber, 10);
    }

    // The first half runs in a block of its own, so its record and dialog are gone before the file
    // is read and the second half can know the choices from the file alone.
    void settingsSurviveARestartThroughTheStateFile() {
        const std::string path = (m_dir.filePath(QStringLiteral("Brisel18.ini"))).toStdString();
        {
            StateRecord record = StateRecord::defaults();
            QWidget owner;
            RecordingMessages messages;
            JobOptions jobs;
            SettingsDialog dialog(record.settings, jobs, jobStore(), [](int) { return true; }, messages, &owner);
            dialog.ShowSettings();
            // Index 4 is COM5, the text looked for after the restart. The three boxes are set
            // explicitly too, so the result does not hang on the defaults.
            dialog.portNumber->setCurrentIndex(4);
            dialog.askBeforeRead->setChecked(false);
            dialog.askBeforeProgram->setChecked(true);
            dialog.showReport->setChecked(false);
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
            // The dialog was given record.settings itself, so the choices taken by "Ok" are
            // already in the record written here.
            QVERIFY(writeStateFile(path, record));
        }
        const std::optional<StateRecord> restored = readStateFile(path);
        QVERIFY(restored);
        StateRecord record = *restored;
        QWidget owner;
        RecordingMessages messages;
        JobOptions jobs;
        SettingsDialog dialog(record.settings, jobs, jobStore(), [](int) { return true; }, messages, &owner);
        dialog.ShowSettings();
        QCOMPARE(dialog.portNumber->currentText(), QStringLiteral("COM5"));
        QVERIFY(!dialog.askBeforeRead->isChecked());
        QVERIFY(dialog.askBeforeProgram->isChecked());
        QVERIFY(!dialog.showReport->isChecked());
    }

    // The production options: shown as stored, kept in settings.ini on
    // "Ok" and not on "Отмена", never in the state file, whose bytes stay.
    void productionOptionsKeepToTheirOwnFile() {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("production")));
        const JobOptionsStore store(m_dir.filePath(QStringLiteral("production/settings.ini")));
        // In order: the used-only option, the fail-fast option and the log file name, as the two
        // boxes and the field show them below.
        const JobOptions stored{true, false, "/lines/1/production.csv"};
        QVERIFY(store.save(stored));
        StateRecord record = StateRecord::defaults();
        const std::string statePath = m_dir.filePath(QStringLiteral("production/Brisel18.ini")).toStdString();
        // Writes the record anew on each call and returns the bytes of the file. A failed write or
        // open gives an empty array.
        auto stateBytes = [&] {
            QFile file(QString::fromStdString(statePath));
            return writeStateFile(statePath, record) && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray stateBefore = stateBytes();
        // The size also rules out that empty array. Without this check, two failed writes would
        // compare as equal at the end and the test would pass.
        QCOMPARE(stateBefore.size(), 11492);

        JobOptions jobs = store.load();
        QWidget owner;
        RecordingMessages messages;
        SettingsDialog dialog(record.settings, jobs, store, [](int) { return true; }, messages, &owner);
        dialog.ShowSettings();
        QVERIFY(dialog.usedOnlyBox->isChecked());
        QVERIFY(!dialog.failFastBox->isChecked());
        QCOMPARE(dialog.logFileEdit->text(), QStringLiteral("/lines/1/production.csv"));

        dialog.usedOnlyBox->setChecked(false);
        dialog.logFileEdit->setText(QStringLiteral("/elsewhere.csv"));
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        // The options in memory and those in the file are checked apart, since a cancel could
        // spare one and change the other.
        QCOMPARE(jobs, stored);
        QCOMPARE(store.load(), stored);

        // A typed name is trimmed and made absolute at once.
        dialog.ShowSettings();
        QVERIFY(dialog.usedOnlyBox->isChecked());
        dialog.usedOnlyBox->setChecked(false);
        dialog.failFastBox->setChecked(true);
        dialog.logFileEdit->setText(QStringLiteral("  журнал линии.csv "));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // All three values differ from the stored ones, so an option that was not taken would
        // show. The blanks at both ends of the typed name go, the one inside stays, and the
        // relative name is put under the current folder.
        const JobOptions taken{false, true, QDir::current().absoluteFilePath(QStringLiteral("журнал линии.csv")).toStdString()};
        QCOMPARE(jobs, taken);
        QCOMPARE(store.load(), taken);
        // The record is written once more after "Ok", so a production option that had slipped into
        // it would change these bytes.
        QCOMPARE(stateBytes(), stateBefore);
        QVERIFY(messages.shown.empty());
    }

    // A store that cannot be written (a folder where the file should be):
    // the dialog says so, and the options hold for this run all the same.
    void productionOptionsThatCannotBeStoredAreSaid() {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("blocked/settings.ini")));
        OperatorSettings settings = OperatorSettings::defaults();
        JobOptions jobs;
        QWidget owner;
        RecordingMessages messages;
        SettingsDialog dialog(settings, jobs, JobOptionsStore(m_dir.filePath(QStringLiteral("blocked/settings.ini"))),
                          [](int) { return true; }, messages, &owner);
        dialog.ShowSettings();
        dialog.failFastBox->setChecked(true);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QVERIFY(jobs.failFast);
        // The port callback returns true, so the one box can only come from the options that could
        // not be written.
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].title, OperatorMessages::Title::kError);
        QCOMPARE(q(messages.shown[0].text),
                 QStringLiteral("Невозможно записать файл: ") + m_dir.filePath(QStringLiteral("blocked/settings.ini")));
    }

    // Runs good patterns and then refused ones on one dialog. The wait happens inside the click,
    // in simulated time, so the results can be checked as soon as the click returns.
    void channelTestsAgainstTheDevice() {
        SimulatedDevice device;
        QWidget owner;
        RecordingMessages messages;
        ChannelTestDialog dialog(device.link, device.flags, messages, &owner);
        dialog.ShowTest();
        QVERIFY(!owner.isEnabled());
        QCOMPARE(dialog.pattern->count(), 8);
        // The fifth preset is the longest pattern used here that is not refused: 128 hex digits,
        // two to a byte, make 64 bytes.
        QCOMPARE(dialog.pattern->itemText(4).size(), 128);
        QCOMPARE(dialog.frameCount->currentText(), QStringLiteral("100"));
        QCOMPARE(dialog.pause->count(), 10);
        QVERIFY(dialog.pattern->isEnabled() && dialog.frameCount->isEnabled() && !dialog.pause->isEnabled());

        const struct {
            int test;
            QString pattern;
            QString title;
        } cases[] = {
            {0, QStringLiteral("5555555555"), QStringLiteral("Прямое тестирование канала.")},
            {1, QStringLiteral("55AA55AA55"), QStringLiteral("Зеркальное тестирование канала.")},
            {0, QStringLiteral("aaaa"), QStringLiteral("Прямое тестирование канала.")},
            {1, QStringLiteral("aaaa"), QStringLiteral("Зеркальное тестирование канала.")},
        };
        for (const auto& c : cases) {
            // The log and the list of writes are emptied for each row, so the two lines and the
            // 100 frames belong to this run and not to the sum of several.
            dialog.messageLog->clear();
            dialog.testKind->setCurrentIndex(c.test);
            dialog.pattern->setEditText(c.pattern);
            device.port.writes.clear();
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
            // One write per frame: the count of 100 chosen in the list gives 100 writes, and the
            // gauge ends at its maximum.
            QCOMPARE(device.frames(), 100);
            QCOMPARE(dialog.gauge->maximum(), 100);
            QCOMPARE(dialog.gauge->value(), 100);
            const auto lines = messageLines(dialog.messageLog);
            QCOMPARE(lines.size(), size_t{2});
            QCOMPARE(lines[0].text, c.title);
            QCOMPARE(lines[1].text, QStringLiteral("Тестирование завершено. Норма."));
            QVERIFY(!lines[1].red);
            QVERIFY(dialog.okButton->isEnabled() && dialog.testKind->isEnabled());
        }

        // Field errors: a box, nothing sent, the dialog takes input again.
        // 130 digits are more than a test frame carries: as wrong a pattern
        // as one that is no hex, for either test.
        const struct {
            int test;
            QString pattern;
            QString error;
        } refused[] = {
            {0, QStringLiteral("555"), QStringLiteral("Ошибка в предоставлении данных в поле \"Поле данных\".")},
            {0, QStringLiteral("55G5"), QStringLiteral("Ошибка в предоставлении данных в поле \"Поле данных\".")},
            {0, QStringLiteral("55Ж5"), QStringLiteral("Ошибка в предоставлении данных в поле \"Поле данных\".")},
            {0, QStringLiteral("5").repeated(130),
             QStringLiteral("Ошибка в предоставлении данных в поле \"Поле данных\".")},
            {1, QStringLiteral("A").repeated(130),
             QStringLiteral("Ошибка в предоставлении данных в поле \"Поле данных\".")},
        };
        // An odd number of digits, a letter past F, a Cyrillic letter and too long a pattern are
        // told in the same words. 130 digits would be 65 bytes, one more than the longest preset.
        for (const auto& r : refused) {
            messages.shown.clear();
            dialog.messageLog->clear();
            dialog.testKind->setCurrentIndex(r.test);
            dialog.pattern->setEditText(r.pattern);
            device.port.writes.clear();
            QTest::mouseClick(dialog.okButton, Qt::LeftButton);
            QCOMPARE(messages.shown.size(), size_t{1});
            QCOMPARE(messages.shown[0].title, OperatorMessages::Title::kError);
            QCOMPARE(q(messages.shown[0].text), r.error);
            QCOMPARE(device.frames(), 0);
            QVERIFY(dialog.messageLog->toPlainText().isEmpty());
            QVERIFY(dialog.okButton->isEnabled() && dialog.pattern->isEnabled());
        }

        // A typed pattern gives way to the first preset on the next opening,
        // and the message box starts empty.
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(owner.isEnabled());
        dialog.ShowTest();
        QCOMPARE(dialog.pattern->currentText(), QStringLiteral("5555555555"));
        QVERIFY(dialog.messageLog->toPlainText().isEmpty());
    }

    // With the program's own boxes: a refused pattern is told over the test
    // dialog, which has the keyboard again once the box is answered.
    void channelTestMessageBelongsToTheDialog() {
        SimulatedDevice device;
        QWidget owner;
        owner.show();
        // The boxes are made with the owner as their parent, so a box that belongs to the dialog
        // shows that the dialog was chosen over this default.
        QtOperatorMessages real(&owner);
        ChannelTestDialog dialog(device.link, device.flags, real, &owner);
        dialog.ShowTest();
        dialog.pattern->setEditText(QStringLiteral("555"));
        // Has to exist before the click, which does not return until the box has been answered.
        MessageBoxWatch boxes;
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(boxes.seen.size(), size_t{1});
        QVERIFY(boxes.belongsTo(0, &dialog));
        // The window system hands activation back in its own time, so it is waited for instead of
        // read once.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QCOMPARE(device.frames(), 0);
    }

    void cancelDuringAWait() {
        SimulatedDevice device;
        device.silent();
        QWidget owner;
        RecordingMessages messages;
        ChannelTestDialog dialog(device.link, device.flags, messages, &owner);
        dialog.ShowTest();
        // Cancelled in the third round of the wait for the first answer.
        int firstWaitRound = 0;
        // Rounds before the first write are passed over; after it the counter climbs and clicks at
        // exactly 3, so the cancel comes once. The click falls inside the one on "Ok", whose
        // handler is still waiting for the answer.
        device.pump.onPump = [&](int) {
            if (device.frames() == 0) return;
            if (++firstWaitRound == 3) QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        };
        const std::int64_t start = device.clock.nowMs();
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        // Less simulated time than one answer timeout has passed, so the cancel ended the wait
        // itself. The single frame shows that nothing was repeated or sent after it.
        QVERIFY(device.clock.nowMs() - start < DeviceLink::kAnswerTimeoutMs);
        QCOMPARE(device.frames(), 1);
        const auto lines = messageLines(dialog.messageLog);
        QCOMPARE(lines.size(), size_t{2});
        QCOMPARE(lines[1].text, QStringLiteral("Выполнение теста прервано пользователем."));
        QVERIFY(!lines[1].red);
        // The cancel stopped the test, not the dialog; a second one closes it.
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.idle());
        // The hook refers to the dialog and the counter, both destroyed before the device that
        // holds it, so it is taken away once its work is done.
        device.pump.onPump = nullptr;
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(owner.isEnabled());
    }

    void qorPanelTestSaysItSendsNothing() {
        SimulatedDevice device;
        QWidget owner;
        RecordingMessages messages;
        ChannelTestDialog dialog(device.link, device.flags, messages, &owner);
        dialog.ShowTest();
        dialog.testKind->setCurrentIndex(2);
        // The fields are the reverse of the first kind of test: the pause can be set, the pattern
        // and the number of frames cannot.
        QVERIFY(!dialog.pattern->isEnabled() && !dialog.frameCount->isEnabled() && dialog.pause->isEnabled());
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(device.frames(), 0);
        const auto lines = messageLines(dialog.messageLog);
        // One line instead of the two of a real run: the notice stands without a title or a
        // result.
        QCOMPARE(lines.size(), size_t{1});
        QCOMPARE(lines[0].text, q(channeltext::kQorPanelNotDefined));
        QVERIFY(!lines[0].red);
        QVERIFY(dialog.pause->isEnabled() && dialog.okButton->isEnabled());
    }
};

// Makes the application object the widgets need and runs the private slots in the order they are
// declared, on which the first password test relies.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
