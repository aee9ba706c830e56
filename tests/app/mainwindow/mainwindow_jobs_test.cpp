// The device jobs as the operator runs them: the real main window, its
// commands and job dialog, the Qt serial port, and the devsim program on a
// pseudo-terminal behind "COM1". The operator is a timer that presses "Ok"
// when the dialog asks and "Отмена" once the job has written its last line,
// or earlier when a test wants the job cancelled.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QComboBox>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <utility>

#include "app/chipselect/chipselectiondialog.h"
#include "app/debug/debugwindow.h"
#include "app/jobs/jobdialog.h"
#include "app/mainwindow/mainwindow.h"
#include "app/settings/settingsdialog.h"
#include "childprocess.h"
#include "chipselection.h"
#include "production/productionlog.h"
#include "qt/joboptionsstore.h"
#include "qt/qtext.h"
#include "scriptedseams.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "text/cp1251.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSourceDir = BRISEL_SOURCE_DIR;

// Processor time of this process in seconds, every thread counted.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<std::uint16_t> words(const WordBuffer& list) {
    return {list.data(), list.data() + list.count()};
}

struct Chip {
    const char* group;
    const char* name;
    const char* image;  // below the source folder; none when null
};
const Chip kPic16{"PIC16", "PIC16F877A", "data/demo/blink16f877a.hex"};
const Chip kPic18{"PIC18", "PIC18F452", "tests/chipdb/gpasm/pic18f452.hex"};
const Chip kFirmware{"Сервис", "Прошивка Brisel18", nullptr};
}  // namespace

class MainWindowJobsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_oldCwd;
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_dialogs;
    std::unique_ptr<ChildProcess> m_devsim;
    std::unique_ptr<MainWindow> m_form;
    QString m_report;
    // When set, the operator presses "Отмена" as soon as the report holds it.
    QString m_cancelAt;
    // How often the operator presses "Ok"/"Выполнить" in the next job; the
    // user job offers it again after every run.
    int m_pressStart = 1;
    // When set, the operator closes the main window as soon as it says so.
    std::function<bool(JobDialog&)> m_closeWhen;
    // When set, called once as the report shows the job's last line.
    std::function<void()> m_whenEnded;

    // The devsim program with options behind "COM1", and the program with
    // the chip applied and its image loaded; false once either failed.
    bool start(std::vector<std::string> options, const Chip& chip) {
        startDevice(std::move(options));
        if (!QTest::currentTestFailed()) startProgram(chip);
        return !QTest::currentTestFailed();
    }

    void startDevice(std::vector<std::string> options) {
        const QString link = m_dir.filePath(QStringLiteral("com1"));
        std::vector<std::string> argv{BRISEL_DEVSIM_PATH, "--link", link.toStdString()};
        argv.insert(argv.end(), options.begin(), options.end());
        m_devsim = std::make_unique<ChildProcess>(argv, ChildProcess::Stream::kStdout);
        QVERIFY(!m_devsim->lineContaining("").empty());
    }

    void startProgram(const Chip& chip) {
        fs::copy_file(kSourceDir / "data/DataChip.cfg", fs::path(m_dir.path().toStdString()) / "DataChip.cfg",
                      fs::copy_options::overwrite_existing);
        const QString ini = m_dir.filePath(QStringLiteral("ports.ini"));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), m_dir.filePath("com1"));
        QDir::setCurrent(m_dir.path());
        MainWindow::Seams seams;
        seams.messages = &m_messages;
        seams.fileDialogs = &m_dialogs;
        seams.portMap = ComPortMap(ini);
        seams.jobOptions = JobOptionsStore(m_dir.filePath(QStringLiteral("settings.ini")));
        m_form = std::make_unique<MainWindow>(seams);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QCOMPARE(m_form->statusText(1), QStringLiteral("Канал связи: COM1"));

        MainWindow* form = m_form.get();
        selectChip(*form, QString::fromUtf8(chip.group), QString::fromUtf8(chip.name));
        QCOMPARE(form->findChild<QLabel*>(QStringLiteral("chipName"))->text(), QString::fromUtf8(chip.name));
        if (!chip.image) return;
        m_dialogs.paths = {cp1251::fromFsPath(kSourceDir / chip.image)};
        form->openImage();
        QVERIFY2(m_messages.shown.empty(), m_messages.shown.empty() ? "" : m_messages.shown.back().text.c_str());
    }

    // Runs a job from the window as the operator would; gives its last line.
    QString run(const JobRequest& request) {
        return runFrom([&] { m_form->runDeviceCommand(request); });
    }

    // Runs the job that begin starts (a command, a menu item), as run does.
    QString runFrom(const std::function<void()>& begin) {
        JobDialog* dialog = m_form->jobDialog();
        QTimer operatorTimer;
        operatorTimer.setInterval(20);
        connect(&operatorTimer, &QTimer::timeout, this, [&] {
            if (!dialog->isVisible()) return;
            if (m_closeWhen && m_closeWhen(*dialog)) {
                m_closeWhen = nullptr;
                m_report = dialog->report->toPlainText();
                m_form->close();
                return;
            }
            // The PIC18F452 image protects its chip (CP0): the operator
            // means it.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                box != nullptr && box->parentWidget() == dialog) {
                m_risksAllowed << box->text();
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (dialog->startButton->isVisible() && dialog->startButton->isEnabled() && m_pressStart > 0) {
                --m_pressStart;
                QTest::mouseClick(dialog->startButton, Qt::LeftButton);
                return;
            }
            const QString report = dialog->report->toPlainText();
            const bool ended = report.split('\n').back().startsWith(QStringLiteral("Задание"));
            if (ended && m_whenEnded) std::exchange(m_whenEnded, nullptr)();
            if (ended || (!m_cancelAt.isEmpty() && report.contains(m_cancelAt))) {
                if (!ended) m_cancelAt.clear();
                m_report = report;
                QTest::mouseClick(dialog->cancelButton, Qt::LeftButton);
            }
        });
        operatorTimer.start();
        m_report.clear();
        begin();
        m_pressStart = 1;
        // The dialog may have closed after the last look; take what it holds.
        if (!m_report.split('\n').back().startsWith(QStringLiteral("Задание")))
            m_report = dialog->report->toPlainText();
        return m_report.split('\n').back();
    }

    AreaImage& program() { return m_form->session().area(ChipSession::kProg); }

    // The questions over the job dialog the operator answered with OK.
    QStringList m_risksAllowed;

    const QString kDone = QStringLiteral("Задание выполнено.");
    const QString kStopped = QStringLiteral("Задание прервано.");

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        m_messages = ScriptedMessages();
        m_dialogs = ScriptedFileDialogs();
        m_cancelAt.clear();
        m_closeWhen = nullptr;
        m_whenEnded = nullptr;
        m_risksAllowed.clear();
        m_pressStart = 1;
        // Each test starts without production options and without a log.
        for (const char* name : {"settings.ini", "production.csv", "blocked.csv", "DataChip.facts"})
            fs::remove_all(fs::path(m_dir.filePath(QString::fromLatin1(name)).toStdString()));
    }
    void cleanup() {
        // Every job, however it ended, leaves the window taking input again.
        if (m_form) QVERIFY(m_form->isEnabled());
        m_form.reset();
        m_devsim.reset();
        QDir::setCurrent(m_oldCwd);
    }

    void programClearAndReadBack_data() {
        QTest::addColumn<int>("chip");
        QTest::newRow("PIC16F877A") << 0;
        QTest::newRow("PIC18F452") << 1;
    }
    void programClearAndReadBack() {
        QFETCH(int, chip);
        const Chip* chips[] = {&kPic16, &kPic18};
        if (!start({"--no-line-time"}, *chips[chip])) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        // Asked once over the job dialog, naming the option.
        QCOMPARE(m_risksAllowed.size(), chip == 1 ? 1 : 0);
        if (chip == 1) QVERIFY(m_risksAllowed.front().contains(QStringLiteral("CP0: Вкл")));
        const auto loaded = words(program().image());
        m_form->clearAreas();
        QVERIFY(words(program().image()) != loaded);
        QCOMPARE(run({JobKind::kRead, 0, {}}), kDone);
        QCOMPARE(words(program().image()), loaded);
    }

    // "Определить микросхему" reads the device ID with the current chip's
    // entry, writes nothing, names the chips in the report and offers the
    // one of the group the ID names: chosen when the operator says yes,
    // kept otherwise, not asked when the current chip is the one named.
    void detectingTheChipOffersToSwitchToIt() {
        fs::copy_file(kSourceDir / "data/DataChip.facts", fs::path(m_dir.path().toStdString()) / "DataChip.facts",
                      fs::copy_options::overwrite_existing);
        const std::string memory = m_dir.filePath(QStringLiteral("detect.hex")).toStdString();
        fs::remove(memory);
        if (!start({"--no-line-time", "--device-id", "0E24", "--memory", memory},
                   {"PIC16", "PIC16F628A", nullptr}))
            return;
        QAction* detect = m_form->findChild<QAction*>(QStringLiteral("detectChipItem"));
        QVERIFY(detect);
        QVERIFY(m_form->findChild<QMenu*>(QStringLiteral("functionsMenu"))->actions().contains(detect));
        const auto chipName = [&] { return m_form->findChild<QLabel*>(QStringLiteral("chipName"))->text(); };
        const std::string question("Код устройства 0E24 у микросхемы PIC16F877A. Выбрать PIC16F877A?"_w);

        m_messages.answers = {false};
        QCOMPARE(runFrom([&] { detect->trigger(); }), kDone);
        QVERIFY2(m_report.contains(QStringLiteral("Код устройства 0E24: PIC16/PIC16F877A.")), qPrintable(m_report));
        QCOMPARE(m_messages.shown.size(), std::size_t{1});
        QCOMPARE(m_messages.shown[0].text, question);
        QCOMPARE(chipName(), QStringLiteral("PIC16F628A"));

        m_messages.answers = {true};
        QCOMPARE(runFrom([&] { detect->trigger(); }), kDone);
        QCOMPARE(m_messages.shown.size(), std::size_t{2});
        QCOMPARE(chipName(), QStringLiteral("PIC16F877A"));
        QCOMPARE(m_form->currentChip().ChipName, std::string("PIC16F877A"));

        QCOMPARE(runFrom([&] { detect->trigger(); }), kDone);
        QCOMPARE(m_messages.shown.size(), std::size_t{2});
        // Nothing was written: the device never saved its memory file.
        QVERIFY(!fs::exists(memory));
    }

    void verifyEqualThenAChangedWord() {
        if (!start({"--no-line-time"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);
        std::string shown;
        program().editWord(3, "1234", shown);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kStopped);
        QVERIFY(m_report.contains(QStringLiteral("Данные микросхемы не соответствуют загруженным данным.")));
        // The differing word is drawn red: its image is not what the chip holds.
        QCOMPARE(program().image().data()[3], std::uint16_t{0x1234});
        QVERIFY(program().reference().data()[3] != 0x1234);
    }

    void eraseBlankAndProgrammedNotBlank() {
        if (!start({"--no-line-time"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(run({JobKind::kBlankCheck, 0, {}}), QStringLiteral("Задание перервано."));
        QVERIFY(m_report.contains(QStringLiteral("Данные микросхемы не соответствуют шаблону чистоты.")));
        QCOMPARE(run({JobKind::kFunction, 0, "Стирание"_w.data()}), kDone);
        // A job done shows a full gauge, also when its step had no words to count.
        QCOMPARE(m_form->jobDialog()->gauge->value(), m_form->jobDialog()->gauge->maximum());
        QCOMPARE(run({JobKind::kBlankCheck, 0, {}}), kDone);
    }

    void everySecondFrameSpoiltIsResent() {
        if (!start({"--no-line-time", "--request-se", "2"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);
    }

    void errorWriteStopsProgramming() {
        if (!start({"--no-line-time", "--error-write", "5"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramProg, 0, {}}), kStopped);
        QVERIFY2(m_report.contains(QStringLiteral("Ошибка программирования: ")), qPrintable(m_report));
        QVERIFY2(m_report.contains(QStringLiteral("000005")), qPrintable(m_report));
    }

    void errorReadStopsReading() {
        if (!start({"--no-line-time", "--error-read", "40"}, kPic16)) return;
        QCOMPARE(run({JobKind::kRead, 0, {}}), kStopped);
        QVERIFY2(m_report.contains(QStringLiteral("Ошибка чтения микросхемы: ")), qPrintable(m_report));
    }

    void cancelWhileProgramming() {
        if (!start({}, kPic16)) return;
        // The step title, worded as the device firmware's documentation has it.
        m_cancelAt = QStringLiteral("Программирование программой области.");
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), QStringLiteral("Задание прервано пользователем."));
        // A job stopped short shows where it stopped.
        QVERIFY(m_form->jobDialog()->gauge->value() < m_form->jobDialog()->gauge->maximum());
    }

    void silentDevice() {
        if (!start({"--silence", "1"}, kPic16)) return;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run({JobKind::kRead, 0, {}}), kStopped);
        QVERIFY2(m_report.contains(QStringLiteral("Ошибка! Внешнее устройство не отвечает.")), qPrintable(m_report));
        QVERIFY(clock.elapsed() < 15000);
    }

    void userJobEraseBlankProgramVerify() {
        if (!start({"--no-line-time"}, kPic16)) return;
        m_form->state().settings.UserJobSteps = {1, 1, 1, 0, 1, 0};
        QCOMPARE(run({JobKind::kUserJob, 0, {}}), kDone);
        QVERIFY2(m_report.contains(QStringLiteral("Проверка микросхемы на чистоту - Норма.")), qPrintable(m_report));
        QVERIFY2(m_report.contains(QStringLiteral("Верификация микросхемы - Норма.")), qPrintable(m_report));
    }

    void firmwareUpgradeAndVersion() {
        if (!start({"--no-line-time", "--version", "0207"}, kFirmware)) return;
        // Every chip job is refused with the firmware record applied.
        QCOMPARE(run({JobKind::kRead, 0, {}}), QString());
        QCOMPARE(toQString(m_messages.shown.back().text),
                 QStringLiteral("В выполнении отказано. Неправильно выбран тип микросхемы."));
        // The upgrade asks once more before it overwrites the device's firmware.
        m_pressStart = 2;
        QCOMPARE(run({JobKind::kUpgrade, 0, {}}), kDone);
        QVERIFY2(m_report.contains(QStringLiteral("Текущая версия ВУ: 02")), qPrintable(m_report));
        QVERIFY2(m_report.contains(QStringLiteral("Обновление программы внешнего устройства - Норма.")),
                 qPrintable(m_report));
    }

    // An image whose load lost words, or which held no data at all, is most
    // likely the wrong file or the wrong chip: the first job that would
    // program or verify it shows the load's warning again, then runs.
    // Once per load; a read, which replaces the image, asks nothing.
    void doubtfulImageIsNamedBeforeItsFirstJob() {
        const Chip pic12{"PIC12", "PIC12F675", nullptr};
        if (!start({"--no-line-time"}, pic12)) return;
        const std::string warning = ImageFiles::dataLossText();
        // A PIC16F877A file: 129 of its words fit no area of the PIC12F675.
        m_dialogs.paths = {cp1251::fromFsPath(kSourceDir / "tests/chipdb/gpasm/pic16f877a.hex")};
        m_form->openImage();
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QCOMPARE(m_messages.shown[0].text, warning);
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(m_messages.shown.size(), size_t{2});
        QCOMPARE(m_messages.shown[1].title, OperatorMessages::Title::kMessage);
        QCOMPARE(m_messages.shown[1].text, warning);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);
        QCOMPARE(m_messages.shown.size(), size_t{2});

        // A file of nothing but its end record: no warning at the load,
        // which has nothing to lose, but before the job.
        const fs::path endOnly = fs::path(m_dir.path().toStdString()) / "end-only.hex";
        std::ofstream(endOnly, std::ios::binary) << ":00000001FF\r\n";
        m_dialogs.paths = {cp1251::fromFsPath(endOnly)};
        m_form->openImage();
        QCOMPARE(m_messages.shown.size(), size_t{2});
        QCOMPARE(run({JobKind::kRead, 0, {}}), kDone);
        QCOMPARE(m_messages.shown.size(), size_t{2});
        m_dialogs.paths = {cp1251::fromFsPath(endOnly)};
        m_form->openImage();
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);
        QCOMPARE(m_messages.shown.size(), size_t{3});
        QCOMPARE(m_messages.shown[2].text, warning);

        // A good file for the chip asks nothing.
        m_dialogs.paths = {cp1251::fromFsPath(kSourceDir / "tests/chipdb/gpasm/pic12f675.hex")};
        m_form->openImage();
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(m_messages.shown.size(), size_t{3});
    }

    // The production log as the operator keeps it: named in the settings,
    // a line for each programming job (after the header of a new file),
    // none for the other jobs or without a log; a log that cannot be
    // written refuses the job before it starts.
    void programmingJobsGoIntoTheProductionLog() {
        if (!start({"--no-line-time"}, kPic16)) return;
        const QString log = m_dir.filePath(QStringLiteral("production.csv"));
        auto setLog = [this](const QString& path) {
            m_form->openSettings();
            SettingsDialog* settings = m_form->settingsDialog();
            settings->logFileEdit->setText(path);
            QTest::mouseClick(settings->okButton, Qt::LeftButton);
            QVERIFY(!settings->isVisible());
        };
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        setLog(log);
        QVERIFY(!QFile::exists(log));
        // The unit's line is on the disk by the time the report says the job
        // is done, not only once the operator closes the report.
        QString logAtTheEnd;
        m_whenEnded = [&] {
            QFile written(log);
            if (written.open(QIODevice::ReadOnly)) logAtTheEnd = QString::fromUtf8(written.readAll());
        };
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(logAtTheEnd.count(QStringLiteral("\r\n")), 2);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);
        setLog(QString());
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);

        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);  // the header, the unit, nothing after the last line end
        QCOMPARE(lines[0], QString::fromStdString(productionLogHeader()));
        const QStringList fields = lines[1].split(u',');
        QCOMPARE(fields.size(), 11);
        QFile image(QString::fromStdString((kSourceDir / kPic16.image).string()));
        QVERIFY(image.open(QIODevice::ReadOnly));
        const QString sha256 = QCryptographicHash::hash(image.readAll(), QCryptographicHash::Sha256).toHex();
        QCOMPARE(fields.mid(1, 5), (QStringList{QStringLiteral("COM1"), QStringLiteral("PIC16/PIC16F877A"), sha256,
                                                QString(), QStringLiteral("pass")}));
        bool isNumber = false;
        QVERIFY(fields[6].toDouble(&isNumber) >= 0 && isNumber);
        QCOMPARE(fields[7] + fields[8], QString());
        QCOMPARE(fields[9].size(), 64);
        QCOMPARE(fields[10], QStringLiteral("DFBF"));  // the demo's, as the status bar shows it
        QCOMPARE(m_form->statusText(3), QStringLiteral("Контрольная сумма: DFBF"));
        QVERIFY(m_messages.shown.empty());

        // A folder where the log should be: the unit could have no line, so
        // the job does not start.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.csv")));
        setLog(m_dir.filePath(QStringLiteral("blocked.csv")));
        m_form->jobDialog()->report->clear();
        QCOMPARE(run({JobKind::kProgramProg, 0, {}}), QString());
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QCOMPARE(m_messages.shown[0].title, OperatorMessages::Title::kMessage);
        QVERIFY(toQString(m_messages.shown[0].text)
                    .startsWith(QStringLiteral("В выполнении отказано.\rНе удалось записать журнал производства: ")));
    }

    // With a counter file named in Настройка → Производство, each
    // programming of every area is a numbered unit: its number taken and
    // stamped into the image before the chip is touched, the next unit's
    // number in the last one's place, each in the log, the batch's count in
    // the status bar. Other jobs take no number; without the setting
    // nothing of it shows.
    void programmingNumbersTheUnitsOfACounterFile() {
        if (!start({"--no-line-time"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        auto* batchPanel = m_form->findChild<QLabel*>(QStringLiteral("batchPanel"));
        QVERIFY(batchPanel != nullptr && !batchPanel->isVisible());

        QSettings settings(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("production/SerialFile"), m_dir.filePath(QStringLiteral("serial.txt")));
        settings.setValue(QStringLiteral("production/SerialAt"), QStringLiteral("7F0"));
        settings.setValue(QStringLiteral("production/SerialWords"), QStringLiteral("2"));
        settings.setValue(QStringLiteral("production/SerialFirst"), QStringLiteral("1000"));
        settings.sync();
        m_form->openSettings();
        m_form->settingsDialog()->logFileEdit->setText(m_dir.filePath(QStringLiteral("production.csv")));
        QTest::mouseClick(m_form->settingsDialog()->okButton, Qt::LeftButton);
        QFile::remove(m_dir.filePath(QStringLiteral("serial.txt")));
        QFile::remove(m_dir.filePath(QStringLiteral("serial.txt.journal")));

        for (const unsigned number : {1000u, 1001u}) {
            QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
            // 1000 = 03E8h as two RETLWs.
            QCOMPARE(program().image().data()[0x7F0], 0x3400u | (number >> 8));
            QCOMPARE(program().image().data()[0x7F1], 0x3400u | (number & 0xFF));
        }
        QCOMPARE(run({JobKind::kVerify, 0, {}}), kDone);  // the chip holds the last number
        QCOMPARE(run({JobKind::kProgramProg, 0, {}}), kDone);
        QCOMPARE(program().image().data()[0x7F1], 0x3400u | (1001 & 0xFF));
        QVERIFY(batchPanel->isVisible());
        QCOMPARE(batchPanel->text(), QStringLiteral("Годных 2, брак 0, всего 2"));
        QCOMPARE(batchPanel->toolTip(), QStringLiteral("Партия serial.txt"));
        // A job the operator declines at its start gives its number back:
        // the next unit takes it.
        m_pressStart = 0;
        m_closeWhen = [](JobDialog& dialog) {
            if (dialog.startButton->isVisible()) QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
            return false;
        };
        run({JobKind::kProgramAll, 0, {}});
        m_closeWhen = nullptr;
        m_pressStart = 1;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kDone);
        QCOMPARE(program().image().data()[0x7F1], 0x3400u | (1002 & 0xFF));
        QFile counter(m_dir.filePath(QStringLiteral("serial.txt")));
        QVERIFY(counter.open(QIODevice::ReadOnly));
        QCOMPARE(counter.readAll(), QByteArray("1003\n"));
        QFile log(m_dir.filePath(QStringLiteral("production.csv")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 6);  // header, two numbered units, the program area's job, 1002, the end
        QCOMPARE(lines[1].split(u',')[4], QStringLiteral("1000"));
        QCOMPARE(lines[2].split(u',')[4], QStringLiteral("1001"));
        QCOMPARE(lines[3].split(u',')[4], QString());
        QCOMPARE(lines[4].split(u',')[4], QStringLiteral("1002"));
        QVERIFY(m_messages.shown.empty());
    }

    // Closing the main window while the job dialog is open, before the job
    // starts, during it or once it has ended: the job ends as "Отмена" ends
    // it (the device gets its stop and saves its memory), the state file is
    // written as at any exit, and no window is left to keep the program.
    void closingTheWindowDuringAJobEndsTheProgram_data() {
        QTest::addColumn<int>("moment");
        QTest::newRow("before its start") << 0;
        QTest::newRow("while it programs") << 1;
        QTest::newRow("at its end") << 2;
    }
    void closingTheWindowDuringAJobEndsTheProgram() {
        QFETCH(int, moment);
        const QString memory = m_dir.filePath(QStringLiteral("chip.hex"));
        QFile::remove(memory);
        if (!start({"--memory", memory.toStdString()}, kPic16)) return;
        const QString stateFile = m_dir.filePath(QStringLiteral("Brisel18.ini"));
        QFile::remove(stateFile);
        if (moment == 0) {
            m_pressStart = 0;
            m_closeWhen = [](JobDialog& dialog) { return dialog.startButton->isVisible(); };
        } else if (moment == 1) {
            // Once the device holds words of the image, which its stop saves.
            m_closeWhen = [](JobDialog& dialog) {
                return dialog.report->toPlainText().contains(QStringLiteral("Программирование программой области.")) &&
                       dialog.gauge->value() > 0;
            };
        } else {
            m_closeWhen = [this](JobDialog& dialog) { return dialog.report->toPlainText().contains(kDone); };
        }
        const QString last = run({JobKind::kProgramAll, 0, {}});
        QVERIFY(!m_closeWhen);
        if (moment == 1) QCOMPARE(last, QStringLiteral("Задание прервано пользователем."));
        // With no window left, the application's last-window rule ends it.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
        QVERIFY(QFile::exists(stateFile));
        // Nothing reached the device before the start; after it, the device
        // was stopped (and saved its memory) rather than left in its loop.
        if (moment > 0) QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(memory), 5000);
        if (moment == 0) QVERIFY(!QFile::exists(memory));
    }

    // A port that could not be opened when the operator chose it ("Ok" in
    // the settings with the device away) is still the port meant: the next
    // job opens it once the device is back.
    void aPortThatFailedToOpenIsTriedAgainByTheNextJob() {
        if (!start({"--no-line-time"}, kPic16)) return;
        m_devsim.reset();
        m_form->openSettings();
        SettingsDialog* settings = m_form->settingsDialog();
        QTest::mouseClick(settings->okButton, Qt::LeftButton);
        QCOMPARE(m_messages.shown.size(), size_t{1});
        QVERIFY(toQString(m_messages.shown[0].text).startsWith(QStringLiteral("Порт COM1 невозможно открыть.")));
        if (settings->isVisible()) QTest::mouseClick(settings->cancelButton, Qt::LeftButton);
        startDevice({"--no-line-time"});
        QCOMPARE(run({JobKind::kRead, 0, {}}), kDone);
        QCOMPARE(m_form->statusText(1), QStringLiteral("Канал связи: COM1"));
    }

    void portClosesMidJob() {
        if (!start({"--no-line-time", "--close-after", "4"}, kPic16)) return;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kStopped);
        QVERIFY(m_report.split('\n').size() >= 2);
    }

    // A device that vanished mid-job (devsim gone, an adapter pulled) leaves
    // its terminal hung up, which wakes every wait on it at once: the port
    // must be let go rather than watched, and come back for the next job.
    void vanishedDeviceCostsNothingAndComesBack() {
        if (!start({"--no-line-time", "--close-after", "4"}, kPic16)) return;
        m_form->setAccessLevel(2);
        m_form->showDebugWindow();
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), kStopped);
        QCOMPARE(m_form->statusText(1), QStringLiteral("Канал связи: Нет"));
        QVERIFY(m_form->debugWindow()->traffic->toPlainText().contains(
            QStringLiteral("Связь с устройством потеряна, порт закрыт: COM1")));

        QEventLoop idle;
        QTimer::singleShot(3000, &idle, &QEventLoop::quit);
        const double before = processSeconds();
        idle.exec();
        const double busy = (processSeconds() - before) / 3.0;
        QVERIFY2(busy < 0.02, qPrintable(QStringLiteral("%1 of a core while idle").arg(busy)));

        startDevice({"--no-line-time"});
        QCOMPARE(run({JobKind::kRead, 0, {}}), kDone);
        QCOMPARE(m_form->statusText(1), QStringLiteral("Канал связи: COM1"));
    }
};

QTEST_MAIN(MainWindowJobsTest)
#include "mainwindow_jobs_test.moc"
