// Pictures of every window of the program, for review and for the record:
// the main window with a chip and its image (narrow and wide, both pages of
// the configuration panel), its tool windows and dialogs, and the job and
// channel test dialogs after runs against the simulated device, which
// answers in process and in simulated time. Nothing is asserted; the
// program writes one PNG a window into the folder it is given and says
// which. It works in a scratch folder with a copy of the starter chip
// database, so neither the source tree nor the user's files change.
//
//   QT_QPA_PLATFORM=offscreen brisel18-screenshots OUTPUT_FOLDER [SOURCE_FOLDER]

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <string>

#include "app/areawindows/areawindow.h"
#include "app/channeltest/channeltestdialog.h"
#include "app/chipedit/chipdatabaseeditor.h"
#include "app/chipedit/chippropertiesdialog.h"
#include "app/chipselect/chipselectiondialog.h"
#include "app/debug/debugwindow.h"
#include "app/jobs/jobdialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/password/passworddialog.h"
#include "app/settings/portdevicebox.h"
#include "app/settings/settingsdialog.h"
#include "fakeserialtree.h"
#include "link/devicelink.h"
#include "ops/jobenvironment.h"
#include "qt/passwordstore.h"
#include "qt/qteventpump.h"
#include "qt/qtext.h"
#include "session/chipsession.h"
#include "session/filedialogs.h"
#include "session/staterecord.h"
#include "picturefile.h"
#include "ptydevice.h"
#include "simulatedserialport.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

namespace {

// The boxes a window would show go to the terminal; questions are answered
// yes.
class PrintedMessages : public OperatorMessages {
public:
    void inform(Title title, std::string_view text) override { print(title, text); }
    bool confirm(Title title, std::string_view text) override {
        print(title, text);
        return true;
    }

private:
    static void print(Title title, std::string_view text) {
        std::fprintf(stderr, "%s %s\n", qPrintable(toQString(titleText(title))), qPrintable(toQMessage(text)));
    }
};

// The open dialog always chooses the same file; saving is never asked for.
class OneFile : public FileDialogs {
public:
    explicit OneFile(std::string path) : m_path(std::move(path)) {}
    std::optional<std::string> chooseOpenFile(const std::vector<FileFilter>&) override { return m_path; }
    std::optional<std::string> chooseSaveFile(const std::vector<FileFilter>&, std::string_view) override {
        return std::nullopt;
    }

private:
    std::string m_path;
};

class Camera {
public:
    explicit Camera(const QDir& folder) : m_folder(folder) {}

    void shoot(QWidget* window, const char* name) {
        QApplication::processEvents();
        save(window->grab(), name);
    }
    void save(const QPixmap& picture, const char* name) {
        if (!savePicture(picture, m_folder, name)) ++m_failures;
    }
    // Shoots what a window shows while call waits for the operator (a
    // modal dialog, the password entry): answer takes the picture and ends
    // the wait.
    void during(const std::function<void()>& call, const std::function<void()>& answer) {
        QTimer::singleShot(0, answer);
        call();
    }
    int failures() const { return m_failures; }

private:
    QDir m_folder;
    int m_failures = 0;
};

// Runs a job in the dialog as an operator would: "Ok"/"Выполнить" pressed
// starts times, the picture taken once the job has written its last line,
// then "Отмена".
void shootJob(Camera& camera, JobDialog& dialog, const JobRequest& request, int starts, const char* name) {
    QTimer operatorTimer;
    operatorTimer.setInterval(20);
    QObject::connect(&operatorTimer, &QTimer::timeout, &dialog, [&] {
        if (!dialog.isVisible()) return;
        if (dialog.startButton->isVisible() && dialog.startButton->isEnabled() && starts > 0) {
            --starts;
            dialog.startButton->click();
            return;
        }
        if (!dialog.report->toPlainText().split('\n').back().startsWith(QStringLiteral("Задание"))) return;
        camera.shoot(&dialog, name);
        dialog.cancelButton->click();
    });
    operatorTimer.start();
    dialog.runJob(request);
}

void editWord(AreaImage& area, int index, unsigned value) {
    std::string text;
    std::string shown;
    AppendHex(text, value, 4);
    area.editWord(index, text, shown);
}

// The job and channel test dialogs over the main window, on a link to the
// simulated device; the debug window shows their traffic.
void shootDeviceDialogs(Camera& camera, MainWindow& form, const ChipRecord& chip, OperatorMessages& messages) {
    SimulatedClock clock;
    SimulatedSerialPort port(clock);
    std::string error;
    if (!port.startDevice(DevSimOptions{}, error)) std::fprintf(stderr, "simulated device: %s\n", error.c_str());
    QtEventPump pump;
    LinkFlags flags;
    flags.DebugLevel = 2;
    DeviceLink link(port, clock, pump, flags);
    link.setLogSink(form.debugWindow());
    ChipSession session;
    session.applyChip(chip);
    OperatorSettings settings = OperatorSettings::defaults();
    settings.AskBeforeProgram = 0;
    settings.AskBeforeRead = 0;
    settings.UserJobSteps = {1, 1, 1, 0, 1, 0};
    JobEnvironment env{session, settings, link};

    JobDialog dialog(env, &form);
    shootJob(camera, dialog, {JobKind::kProgramAll, 0, {}}, 0, "job-program");
    shootJob(camera, dialog, {JobKind::kVerify, 0, {}}, 0, "job-verify-ok");
    editWord(session.area(ChipSession::kProg), 10, 0x0ABC);
    shootJob(camera, dialog, {JobKind::kVerify, 0, {}}, 0, "job-verify-failed");
    shootJob(camera, dialog, {JobKind::kUserJob, 0, {}}, 1, "job-user");

    ChannelTestDialog test(link, flags, messages, &form);
    test.ShowTest();
    test.okButton->click();
    camera.shoot(&test, "channel-test");
    test.close();

    form.showDebugWindow();
    camera.shoot(form.debugWindow(), "debug-window");
    form.debugWindow()->close();
    link.setLogSink(nullptr);
}

void shootChipSelection(Camera& camera, MainWindow& form) {
    ChipSelectionDialog* dialog = form.chipSelection();
    camera.during([&form] { form.selectChip(); },
                  [&camera, dialog] {
                      const int group = dialog->groupChoice->findText(QStringLiteral("PIC16"));
                      dialog->groupChoice->setCurrentIndex(group);
                      emit dialog->groupChoice->activated(group);
                      const auto chips = dialog->chipList->findItems(QStringLiteral("PIC16F877A"), Qt::MatchExactly);
                      if (!chips.isEmpty()) dialog->chipList->setCurrentItem(chips.first());
                      camera.shoot(dialog, "chip-selection");
                      dialog->cancelButton->click();
                  });
}

void shootPassword(Camera& camera, MainWindow& form, const QString& scratch) {
    PasswordDialog* dialog = form.passwordDialog();
    dialog->setPasswordStore(PasswordStore(QDir(scratch).filePath(QStringLiteral("access.ini"))));
    QObject::connect(dialog, &PasswordDialog::waitingForEntry, dialog, [&camera, dialog] {
        QTimer::singleShot(0, dialog, [&camera, dialog] {
            dialog->passwordEdit->setText(QStringLiteral("secret"));
            camera.shoot(dialog, "password");
            dialog->cancelButton->click();
        });
    });
    form.askPassword();
}

void shootChipEditor(Camera& camera, MainWindow& form) {
    ChipDatabaseEditor* editor = form.chipEditor();
    form.editChipDatabase();
    editor->groupList->setCurrentRow(1);
    editor->chipList->setCurrentRow(1);
    camera.shoot(editor, "chip-editor");
    editor->propertiesButton->click();
    ChipPropertiesDialog& properties = editor->propertyDialog();
    camera.shoot(&properties, "chip-properties");
    properties.pages->setCurrentIndex(1);
    camera.shoot(&properties, "chip-properties-editor");
    properties.cancelButton->click();
    editor->cancelButton->click();
}

// The settings dialog with its device list open: COM1 on the simulator's
// pseudo-terminal behind its link, as scripts/run.sh maps it, and COM2 on
// an FTDI adapter by its stable name, beside a second adapter nobody maps.
// The adapters live in a folder tree that plays sysfs and /dev.
void shootSettings(Camera& camera, MainWindow& form, const QString& scratch) {
    const QDir folder(scratch);
    PtyDevice simulator;
    std::string error;
    if (!simulator.open(folder.filePath(QStringLiteral("brisel18-devsim")).toStdString(), error))
        std::fprintf(stderr, "simulator's terminal: %s\n", error.c_str());
    FakeSerialTree machine(folder.filePath(QStringLiteral("machine")).toStdString());
    const FakeSerialTree::UsbAdapter ftdi;
    machine.plugIn(ftdi);
    machine.plugIn(FakeSerialTree::cp2102("ttyUSB1", "1-2"));

    SettingsDialog* dialog = form.settingsDialog();
    const ComPortMap& map = dialog->deviceBox->map();
    map.setDevicePath(1, QString::fromStdString(folder.filePath(QStringLiteral("brisel18-devsim")).toStdString()));
    map.setDevicePath(2, QString::fromStdString((machine.root() / "dev/serial/by-id" /
                                                 FakeSerialTree::byIdName(ftdi)).string()));
    dialog->deviceBox->setRoots(machine.roots());
    form.openSettings();
    camera.shoot(dialog, "settings");
    dialog->portNumber->setCurrentIndex(1);
    dialog->deviceBox->showPopup();
    QApplication::processEvents();
    // The open list is a window of its own: painted over the dialog where
    // it opens.
    QWidget* popup = dialog->deviceBox->view()->window();
    const QPoint at = popup->mapToGlobal(QPoint(0, 0)) - dialog->mapToGlobal(QPoint(0, 0));
    const QRect both = dialog->rect().united(QRect(at, popup->size()));
    QPixmap picture(both.size());
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawPixmap(-both.topLeft(), dialog->grab());
        painter.drawPixmap(at - both.topLeft(), popup->grab());
    }
    camera.save(picture, "settings-devices");
    dialog->deviceBox->hidePopup();
    dialog->close();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brisel18-screenshots"));
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: brisel18-screenshots OUTPUT_FOLDER [SOURCE_FOLDER]\n");
        return 2;
    }
    const QDir out(QDir(args[1]).absolutePath());
    const QDir source(args.size() > 2 ? args[2] : QStringLiteral(BRISEL_SOURCE_DIR));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    QTemporaryDir scratch;
    if (!scratch.isValid() || !QFile::copy(source.filePath(QStringLiteral("data/DataChip.cfg")),
                                           scratch.filePath(QStringLiteral("DataChip.cfg")))) {
        std::fprintf(stderr, "cannot copy the chip database of %s\n", qPrintable(source.path()));
        return 1;
    }
    QDir::setCurrent(scratch.path());

    PrintedMessages messages;
    const QString demo = source.filePath(QStringLiteral("data/demo/blink16f877a.hex"));
    OneFile image(fromQStringLossy(QDir::toNativeSeparators(demo)));
    MainWindow::Seams seams;
    seams.messages = &messages;
    seams.fileDialogs = &image;
    // No port leads anywhere: the status panel says "Нет".
    seams.portMap = ComPortMap(scratch.filePath(QStringLiteral("ports.ini")));
    // The settings dialog's Ok writes the job options: here, never the user's.
    seams.jobOptions = JobOptionsStore(scratch.filePath(QStringLiteral("settings.ini")));
    {
        QSettings ports(seams.portMap.iniPath(), QSettings::IniFormat);
        for (int n = 1; n <= ComPortMap::kPortCount; ++n)
            ports.setValue(QStringLiteral("ports/COM%1").arg(n), scratch.filePath(QStringLiteral("none")));
    }

    Camera camera(out);
    MainWindow form(seams);
    if (!form.started()) return 1;
    form.show();
    ChipRecord chip;
    if (form.chipStore().readChip("PIC16", "PIC16F877A", chip) != ChipStore::Outcome::kTrue) {
        std::fprintf(stderr, "PIC16F877A is not in the starter database\n");
        return 1;
    }
    camera.shoot(&form, "main-no-chip");
    form.applyChip(chip);
    form.openImage();
    camera.shoot(&form, "main-narrow");
    auto* tabs = form.findChild<QTabBar*>(QStringLiteral("configPages"));
    tabs->setCurrentIndex(1);
    camera.shoot(&form, "main-fields");
    tabs->setCurrentIndex(0);
    const QSize narrow = form.size();
    form.resize(1100, 600);
    camera.shoot(&form, "main-wide");
    form.resize(narrow);

    form.showIdentifierWindow();
    camera.shoot(form.identifierWindow(), "identifier");
    form.identifierWindow()->close();
    form.showSignatureWindow();
    camera.shoot(form.signatureWindow(), "signature");
    form.signatureWindow()->close();

    shootChipSelection(camera, form);
    shootSettings(camera, form, scratch.path());
    shootPassword(camera, form, scratch.path());
    shootChipEditor(camera, form);
    shootDeviceDialogs(camera, form, chip, messages);

    form.close();
    return camera.failures() == 0 ? 0 : 1;
}
