// Pictures of the whole screen as an operator meets the program: a real X
// server with a window manager (scripts/desktop-screenshots.sh starts
// both), so that title bars, stacking and focus are the window manager's,
// not Qt's offscreen drawing. The program runs as it does for the
// operator (real message boxes and file dialogs, Qt's Russian texts) on the
// starter chips completed by the imported library, with COM1 on a
// pseudo-terminal of its own and every other port leading nowhere. One PNG
// a scene; nothing is checked.
//
//   brisel18-desktop-shots OUTPUT_FOLDER SOURCE_FOLDER

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdio>
#include <functional>

#include "app/chipselect/chipselectiondialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/settings/settingsdialog.h"
#include "chipdb/chipdbmerge.h"
#include "picturefile.h"
#include "qt/qttranslations.h"

namespace {

// Gives the window manager time to map, place and raise what was shown.
void settle() { QTest::qWait(700); }

class Camera {
public:
    explicit Camera(const QDir& folder) : m_folder(folder) {}

    void shootScreen(const char* name) {
        settle();
        if (!savePicture(QGuiApplication::primaryScreen()->grabWindow(0), m_folder, name)) ++m_failures;
    }
    // Shoots the screen while call waits in a modal box or dialog, then
    // lets finish end that wait.
    void during(const std::function<void()>& call, const char* name, const std::function<void()>& finish) {
        QTimer::singleShot(0, [this, name, finish] {
            shootScreen(name);
            finish();
        });
        call();
    }
    int failures() const { return m_failures; }

private:
    QDir m_folder;
    int m_failures = 0;
};

// The chip selection dialog picks group/chip as the operator would, by
// typing part of its name and pressing Enter.
void pickChip(MainWindow& form, const QString& name) {
    QTimer::singleShot(0, &form, [&form, name] {
        ChipSelectionDialog* dialog = form.chipSelection();
        dialog->filterEdit->setText(name);
        QTest::keyClick(dialog->filterEdit, Qt::Key_Return);
    });
    form.selectChip();
}

void closeModal() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->done(QMessageBox::Ok);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("brisel18-desktop-shots"));
    installQtTranslations(app);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: brisel18-desktop-shots OUTPUT_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    QDir output(args[1]);
    const QDir source(args[2]);
    QTemporaryDir scratch;
    const std::array<std::filesystem::path, 2> inputs{
        source.filePath(QStringLiteral("data/DataChip.cfg")).toStdString(),
        source.filePath(QStringLiteral("data/imported/DataChip.cfg")).toStdString()};
    if (!output.mkpath(QStringLiteral(".")) || !scratch.isValid() ||
        !mergeChipDatabases(platformFileSystem(), scratch.filePath(QStringLiteral("DataChip.cfg")).toStdString(), inputs)
             .ok()) {
        std::fprintf(stderr, "cannot set up the scratch folder\n");
        return 1;
    }
    QDir::setCurrent(scratch.path());
    // The user's configuration folder stays untouched.
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());

    // COM1 on a pseudo-terminal that nothing answers; COM2 leads nowhere.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 1;
    const ComPortMap map(scratch.filePath(QStringLiteral("ports.ini")));
    map.setDevicePath(1, QString::fromLocal8Bit(ptsname(master)));
    map.setDevicePath(2, scratch.filePath(QStringLiteral("no-such-device")));

    Camera camera(output);
    MainWindow::Seams seams;
    seams.portMap = map;
    // The settings dialog's Ok writes the job options: beside this map, never the user's.
    seams.jobOptions = JobOptionsStore(scratch.filePath(QStringLiteral("settings.ini")));
    MainWindow form(seams);
    if (!form.started()) return 1;
    form.show();
    settle();

    // The device firmware record: its long name and every tool button.
    pickChip(form, QStringLiteral("Прошивка"));
    camera.shootScreen("firmware-record-tool-bar");

    // The settings dialog refusing the empty port, its message on top.
    form.openSettings();
    SettingsDialog* settings = form.settingsDialog();
    settle();
    settings->portNumber->setCurrentIndex(settings->portNumber->count() - 1);
    camera.during([settings] { settings->okButton->click(); }, "settings-error-on-top", closeModal);
    camera.during(
        [settings] {
            settings->portNumber->setCurrentIndex(1);
            settings->okButton->click();
        },
        "settings-port-error-on-top", closeModal);
    settle();
    settings->cancelButton->click();

    // Chip selection narrowed by "877".
    camera.during(
        [&form] {
            ChipRecord chosen;
            QTimer::singleShot(0, &form, [&form] { QTest::keyClicks(form.chipSelection()->filterEdit, QStringLiteral("877")); });
            form.chipSelection()->SelectChip(&form, chosen);
        },
        "chip-selection-877", closeModal);

    // An imported chip's field page, and the file dialog in Russian.
    pickChip(form, QStringLiteral("16F1827"));
    if (auto* tabs = form.findChild<QTabBar*>(QStringLiteral("configPages"))) tabs->setCurrentIndex(1);
    camera.shootScreen("pic16f1827-options");
    form.resize(1000, 700);
    camera.shootScreen("pic16f1827-options-wide");
    camera.during([&form] { form.openImage(); }, "file-dialog-open", closeModal);

    form.close();
    ::close(master);
    return camera.failures() == 0 ? 0 : 1;
}
