#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/chipselect/tfmselectchip.h"
#include "app/config/tgridconfigpic.h"
#include "app/mainwindow/tform1.h"
#include "app/password/tfmdop.h"
#include "app/views/tmyhexgrid.h"
#include "chipselection.h"
#include "qt/passwordstore.h"
#include "qt/qtext.h"
#include "scriptedseams.h"
#include "session/staterecord.h"
#include "text/cp1251.h"

namespace fs = std::filesystem;

namespace {
const fs::path kSourceDir = BRISEL_SOURCE_DIR;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The selected option's text of the field with the given caption.
QString selectedOption(TForm1& form, const char* caption) {
    const ConfigGrid& grid = form.GridConfigPic->model();
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        const ConfigField& field = grid.field(n);
        if (!field.prActive() || field.prCaption() != caption) continue;
        return field.selected() < 0 ? QString() : toQString(field.prItems()[static_cast<std::size_t>(field.selected())]);
    }
    return QStringLiteral("<no field>");
}

int run(const QStringList& arguments) {
    QProcess process;
    process.start(arguments.first(), arguments.mid(1));
    process.waitForFinished(30000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

class TForm1Test : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_oldCwd;
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_dialogs;

    TForm1::Seams seams() {
        TForm1::Seams s;
        s.messages = &m_messages;
        s.fileDialogs = &m_dialogs;
        // No device here: every port name leads nowhere.
        s.portMap = ComPortMap(m_dir.filePath(QStringLiteral("ports.ini")));
        return s;
    }
    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }

    void startIn(const fs::path& folder) { QVERIFY(QDir::setCurrent(QString::fromStdString(folder.string()))); }

    void copyStarterDatabase(const fs::path& folder) {
        fs::copy_file(kSourceDir / "data/DataChip.cfg", folder / "DataChip.cfg", fs::copy_options::overwrite_existing);
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_oldCwd = QDir::currentPath();
        m_messages = ScriptedMessages();
        m_dialogs = ScriptedFileDialogs();
        for (const auto& entry : fs::directory_iterator(dir())) fs::remove_all(entry.path());
    }
    void cleanup() { QDir::setCurrent(m_oldCwd); }

    void firstRunCreatesAnEmptyDatabaseOnOk() {
        startIn(dir());
        m_messages.answers = {true};
        TForm1 form(seams());
        QVERIFY(form.started());
        QCOMPARE(m_messages.shown.size(), std::size_t{1});
        QCOMPARE(m_messages.shown[0].title, OperatorMessages::Title::kMessage);
        QVERIFY(fs::exists(dir() / "DataChip.cfg"));
        QCOMPARE(fs::file_size(dir() / "DataChip.cfg"), std::uintmax_t{0});
        QCOMPARE(form.IniBrisel1().myGroupCount(), 0);
        // Start-up states: saving and the administrative commands locked,
        // the device test open, the additional functions hidden.
        QVERIFY(!form.action(Command::N3)->isEnabled());
        QVERIFY(!form.action(Command::N10)->isEnabled());
        QVERIFY(form.action(Command::N19)->isEnabled());
        QVERIFY(!form.action(Command::Fun01)->isVisible());

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.close();
        // The first close writes a whole record with the default settings.
        const std::string state = readAll(dir() / "Brisel18.ini");
        QCOMPARE(state.size(), StateRecord::kSize);
        QCOMPARE(state.substr(11472, 4), std::string("\x01\x01\x01\x01", 4));
    }

    void firstRunCancelLeavesTheFolderUntouched() {
        startIn(dir());
        m_messages.answers = {false};
        TForm1 form(seams());
        QVERIFY(!form.started());
        QVERIFY(fs::is_empty(dir()));
    }

    void anUnreadableDatabaseIsNeverReplaced() {
        startIn(dir());
        // Half a record: the store cannot read it.
        const std::string damaged(5000, 'x');
        writeAll(dir() / "DataChip.cfg", damaged);
        m_messages.answers = {true};
        TForm1 form(seams());
        QVERIFY(!form.started());
        QCOMPARE(readAll(dir() / "DataChip.cfg"), damaged);
    }

    void selectLoadSaveAndRestart() {
        const fs::path images = dir() / cp1251::toFsPath("Прошивки"_w);
        fs::create_directories(images);
        const fs::path source = images / "p16f877a.hex";
        fs::copy_file(kSourceDir / "tests/chipdb/gpasm/pic16f877a.hex", source);
        const std::string sourceText = cp1251::fromFsPath(source);
        const std::string savedText = cp1251::fromFsPath(images / "saved.hex");
        copyStarterDatabase(dir());
        startIn(dir());
        {
            TForm1 form(seams());
            QVERIFY(form.started());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The port map leads nowhere, so showing the window said so.
            QCOMPARE(m_messages.shown.size(), std::size_t{1});
            m_messages.shown.clear();
            selectChip(form, QStringLiteral("PIC16"), QStringLiteral("PIC16F877A"));
            QCOMPARE(form.Label1->text(), QStringLiteral("PIC16F877A"));
            QVERIFY(form.action(Command::N2)->isEnabled());
            QVERIFY(!form.DopFun->menuAction()->isVisible() || form.action(Command::Fun01)->isVisible());

            m_dialogs.paths = {sourceText};
            form.N2Click();
            QVERIFY2(m_messages.shown.empty(), m_messages.shown.empty() ? "" : m_messages.shown[0].text.c_str());
            QCOMPARE(form.currentImageFile(), sourceText);
            // Only the HEX filter: the chip has program and data areas.
            QCOMPARE(m_dialogs.lastFilters.size(), std::size_t{1});
            QCOMPARE(toQString(m_dialogs.lastFilters[0].label), QStringLiteral("Формат INHX8M (*.hex)"));
            const TMyListWord& program = form.MyHexGrid_P->area().image();
            QCOMPARE(program.data()[0], std::uint16_t{0x2800});   // goto 0
            QCOMPARE(program.data()[0x1FFF], std::uint16_t{0x3480});  // retlw 0x80
            QCOMPARE(form.MyHexGrid_D->area().image().data()[0x10], std::uint16_t{0x10});
            QCOMPARE(selectedOption(form, "FOSC"), QStringLiteral("HS"));
            QCOMPARE(selectedOption(form, "LVP"), QStringLiteral("Выкл"));
            QCOMPARE(selectedOption(form, "WRT"), QStringLiteral("0000-00FF"));

            m_dialogs.paths = {savedText};
            form.N22Click();
            QVERIFY(m_messages.shown.empty());
            QCOMPARE(form.currentImageFile(), savedText);
            form.close();
        }
        // Every byte of the original is in the saved file, as srec_cat reads both.
        const QString saved = QString::fromStdString((images / "saved.hex").string());
        const QString original = QString::fromStdString(source.string());
        const QString cropped = m_dir.filePath(QStringLiteral("cropped.hex"));
        QCOMPARE(run({"srec_cat", saved, "-intel", "-crop", "-within", original, "-intel", "-o", cropped, "-intel"}), 0);
        QCOMPARE(run({"srec_cmp", cropped, "-intel", original, "-intel"}), 0);

        // A second start finds the chip, its configuration and the folder.
        {
            startIn(dir());
            TForm1 form(seams());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.Label1->text(), QStringLiteral("PIC16F877A"));
            QCOMPARE(selectedOption(form, "FOSC"), QStringLiteral("HS"));
            QCOMPARE(selectedOption(form, "WRT"), QStringLiteral("0000-00FF"));
            QCOMPARE(fs::current_path(), images);
            QCOMPARE(form.StatusPanels[1]->text(), QStringLiteral("Канал связи: Нет"));
            if (const QByteArray shot = qgetenv("BRISEL_SCREENSHOT_DIR"); !shot.isEmpty()) {
                m_dialogs.paths = {sourceText};
                form.N2Click();
                form.grab().save(QString::fromLocal8Bit(shot) + "/main-narrow.png");
                form.resize(1100, 600);
                QCoreApplication::processEvents();
                form.grab().save(QString::fromLocal8Bit(shot) + "/main-wide.png");
            }
            form.close();
        }
    }

    void damagedStateFilesStartTheProgram_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("cut to 100 bytes") << 100;
        QTest::newRow("random record") << static_cast<int>(StateRecord::kSize);
    }
    void damagedStateFilesStartTheProgram() {
        QFETCH(int, size);
        copyStarterDatabase(dir());
        std::mt19937 random(static_cast<unsigned>(size));
        std::string bytes(static_cast<std::size_t>(size), '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        writeAll(dir() / "Brisel18.ini", bytes);
        startIn(dir());
        TForm1 form(seams());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.close();
        QCOMPARE(fs::file_size(dir() / "Brisel18.ini"), std::uintmax_t{StateRecord::kSize});
    }

    void passwordsSetTheAdministrativeCommands() {
        copyStarterDatabase(dir());
        startIn(dir());
        TForm1 form(seams());
        form.FmDop->setPasswordStore(PasswordStore(m_dir.filePath(QStringLiteral("access.ini"))));
        struct Entry {
            QString typed;
            bool editor, debug;
        };
        // The defaults: level 1 "quillbrookfen", level 2 "wobbler".
        for (const Entry& e : {Entry{"WOBBLER", true, true}, Entry{"nonsense", false, false},
                               Entry{"QuillBrookFen", true, false}, Entry{"wobbler ", false, false}}) {
            QTimer::singleShot(0, form.FmDop, [&form, e] {
                QTest::keyClicks(form.FmDop->MaskEdit1, e.typed);
                QTest::keyClick(form.FmDop->MaskEdit1, Qt::Key_Return);
            });
            form.Gf1Click();
            QCOMPARE(form.action(Command::N10)->isEnabled(), e.editor);
            QCOMPARE(form.action(Command::ToolButton20)->isEnabled(), e.editor);
            QCOMPARE(form.action(Command::N17)->isEnabled(), e.debug);
            QCOMPARE(form.action(Command::ToolButton18)->isEnabled(), e.debug);
        }
    }

    void wideLayoutSwitchesBothViews() {
        copyStarterDatabase(dir());
        startIn(dir());
        TForm1 form(seams());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        selectChip(form, QStringLiteral("PIC16"), QStringLiteral("PIC16F877A"));
        form.resize(1000, 600);
        QCoreApplication::processEvents();
        QCOMPARE(form.MyHexGrid_P->prScrFormat(), 1);
        QCOMPARE(form.MyHexGrid_D->prScrFormat(), 1);
        QCOMPARE(form.Panel4->width(), 731);
        form.resize(900, 600);
        QCoreApplication::processEvents();
        QCOMPARE(form.MyHexGrid_P->prScrFormat(), 0);
        QCOMPARE(form.Panel4->width(), 444);
        form.close();
    }

    void serviceRecordRefusesJobsAndAllowsOnlyTheUpgrade() {
        copyStarterDatabase(dir());
        startIn(dir());
        TForm1 form(seams());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        selectChip(form, QStringLiteral("PIC16"), QStringLiteral("PIC16F877A"));
        int requested = 0;
        // Only the hand-over is checked here; the job dialog has tests of its own.
        disconnect(&form, &TForm1::jobRequested, nullptr, nullptr);
        connect(&form, &TForm1::jobRequested, this, [&requested] { ++requested; });
        form.runDeviceCommand(JobRequest{JobKind::kUpgrade, 0, {}});
        QCOMPARE(requested, 0);
        QCOMPARE(toQString(m_messages.shown.back().text),
                 QStringLiteral("В выполнении отказано. Неправильно выбран тип микросхемы."));
        form.runDeviceCommand(JobRequest{JobKind::kRead, 0, {}});
        QCOMPARE(requested, 1);
        form.close();
    }
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
