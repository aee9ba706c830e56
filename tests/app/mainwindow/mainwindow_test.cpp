#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QToolBar>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QScreen>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

#include "app/areawindows/areawindow.h"
#include "app/channeltest/channeltestdialog.h"
#include "app/chipselect/chipselectiondialog.h"
#include "app/config/configpanel.h"
#include "app/config/configfieldrow.h"
#include "app/config/configwordrow.h"
#include "app/debug/debugwindow.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/portadvice.h"
#include "app/password/passworddialog.h"
#include "app/settings/settingsdialog.h"
#include "app/views/hexgridtable.h"
#include "app/views/areaview.h"
#include "chipselection.h"
#include "messageboxwatch.h"
#include "qt/joboptionsstore.h"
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
QString selectedOption(MainWindow& form, const char* caption) {
    const ConfigGrid& grid = form.session().config();
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        const ConfigField& field = grid.field(n);
        if (!field.hasOptions() || field.caption() != caption) continue;
        return field.selected() < 0 ? QString() : toQString(field.options()[static_cast<std::size_t>(field.selected())]);
    }
    return QStringLiteral("<no field>");
}

QString chipLabel(const MainWindow& form) { return form.findChild<QLabel*>(QStringLiteral("chipName"))->text(); }

AreaView* view(const MainWindow& form, const char* name) { return form.findChild<AreaView*>(QLatin1String(name)); }

// The exit code of a program, or nullopt when it cannot be started at all
// (not installed): a program that never ran must not pass for one that
// agreed.
std::optional<int> run(const QStringList& arguments) {
    QProcess process;
    process.start(arguments.first(), arguments.mid(1));
    if (!process.waitForStarted(30000)) return std::nullopt;
    process.waitForFinished(30000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_oldCwd;
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_dialogs;

    MainWindow::Seams seams() {
        MainWindow::Seams s;
        s.messages = &m_messages;
        s.fileDialogs = &m_dialogs;
        // No device here: every port name leads nowhere.
        s.portMap = ComPortMap(m_dir.filePath(QStringLiteral("ports.ini")));
        s.jobOptions = JobOptionsStore(settingsIni());
        return s;
    }
    QString settingsIni() const { return m_dir.filePath(QStringLiteral("settings.ini")); }
    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }

    void startIn(const fs::path& folder) { QVERIFY(QDir::setCurrent(QString::fromStdString(folder.string()))); }

    void copyStarterDatabase(const fs::path& folder) {
        fs::copy_file(kSourceDir / "data/DataChip.cfg", folder / "DataChip.cfg", fs::copy_options::overwrite_existing);
    }

    // The window shown on a copy of the starter database, with the chip
    // chosen when one is named; null when it does not show.
    std::unique_ptr<MainWindow> shownWindow(const char* group = nullptr, const char* chip = nullptr) {
        copyStarterDatabase(dir());
        startIn(dir());
        auto form = std::make_unique<MainWindow>(seams());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) return nullptr;
        if (group) selectChip(*form, QString::fromUtf8(group), QString::fromUtf8(chip));
        return form;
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
        MainWindow form(seams());
        QVERIFY(form.started());
        QCOMPARE(m_messages.shown.size(), std::size_t{1});
        QCOMPARE(m_messages.shown[0].title, OperatorMessages::Title::kMessage);
        QVERIFY(fs::exists(dir() / "DataChip.cfg"));
        QCOMPARE(fs::file_size(dir() / "DataChip.cfg"), std::uintmax_t{0});
        QCOMPARE(form.chipStore().groupCount(), 0);
        // Start-up states: saving and the administrative commands locked,
        // the device test open, the additional functions hidden.
        QVERIFY(!form.action(Command::kSaveItem)->isEnabled());
        QVERIFY(!form.action(Command::kChipEditorItem)->isEnabled());
        QVERIFY(form.action(Command::kDeviceTestItem)->isEnabled());
        QVERIFY(!form.action(Command::kFunction0)->isVisible());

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
        MainWindow form(seams());
        QVERIFY(!form.started());
        QVERIFY(fs::is_empty(dir()));
    }

    void anUnreadableDatabaseIsNeverReplaced() {
        startIn(dir());
        // Half a record: the store cannot read it.
        const std::string damaged(5000, 'x');
        writeAll(dir() / "DataChip.cfg", damaged);
        m_messages.answers = {true};
        MainWindow form(seams());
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
            MainWindow form(seams());
            QVERIFY(form.started());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            // The port map leads nowhere, so showing the window said so.
            QCOMPARE(m_messages.shown.size(), std::size_t{1});
            m_messages.shown.clear();
            selectChip(form, QStringLiteral("PIC16"), QStringLiteral("PIC16F877A"));
            QCOMPARE(chipLabel(form), QStringLiteral("PIC16F877A"));
            QVERIFY(form.action(Command::kOpenItem)->isEnabled());
            QVERIFY(!form.action(Command::kFunctionsMenu)->isVisible() || form.action(Command::kFunction0)->isVisible());

            m_dialogs.paths = {sourceText};
            form.openImage();
            QVERIFY2(m_messages.shown.empty(), m_messages.shown.empty() ? "" : m_messages.shown[0].text.c_str());
            QCOMPARE(form.currentImageFile(), sourceText);
            // Only the HEX filter: the chip has program and data areas.
            QCOMPARE(m_dialogs.lastFilters.size(), std::size_t{1});
            QCOMPARE(toQString(m_dialogs.lastFilters[0].label), QStringLiteral("Формат INHX8M (*.hex)"));
            const WordBuffer& program = form.session().area(ChipSession::kProg).image();
            QCOMPARE(program.data()[0], std::uint16_t{0x2800});   // goto 0
            QCOMPARE(program.data()[0x1FFF], std::uint16_t{0x3480});  // retlw 0x80
            QCOMPARE(form.session().area(ChipSession::kData).image().data()[0x10], std::uint16_t{0x10});
            // The views show the session's areas.
            QCOMPARE(&view(form, "programView")->area(), &form.session().area(ChipSession::kProg));
            QCOMPARE(&view(form, "dataView")->area(), &form.session().area(ChipSession::kData));
            QCOMPARE(selectedOption(form, "FOSC"), QStringLiteral("HS"));
            QCOMPARE(selectedOption(form, "LVP"), QStringLiteral("Выкл"));
            QCOMPARE(selectedOption(form, "WRT"), QStringLiteral("0000-00FF"));

            m_dialogs.paths = {savedText};
            form.saveImageAs();
            QVERIFY(m_messages.shown.empty());
            QCOMPARE(form.currentImageFile(), savedText);
            form.close();
        }
        // A second start finds the chip, its configuration and the folder.
        {
            startIn(dir());
            MainWindow form(seams());
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(chipLabel(form), QStringLiteral("PIC16F877A"));
            QCOMPARE(selectedOption(form, "FOSC"), QStringLiteral("HS"));
            QCOMPARE(selectedOption(form, "WRT"), QStringLiteral("0000-00FF"));
            QCOMPARE(fs::current_path(), images);
            QCOMPARE(form.statusText(1), QStringLiteral("Канал связи: Нет"));
            form.close();
        }

        // Every byte of the original is in the saved file, as srec_cat reads both.
        const QString saved = QString::fromStdString((images / "saved.hex").string());
        const QString original = QString::fromStdString(source.string());
        const QString cropped = m_dir.filePath(QStringLiteral("cropped.hex"));
        const std::optional<int> cropping =
            run({"srec_cat", saved, "-intel", "-crop", "-within", original, "-intel", "-o", cropped, "-intel"});
        if (!cropping) QSKIP("srec_cat cannot start (scripts/deps.sh installs srecord)");
        QCOMPARE(*cropping, 0);
        QCOMPARE(run({"srec_cmp", cropped, "-intel", original, "-intel"}), std::optional<int>(0));
    }

    // A file opened over another names itself in the status bar with the
    // mark that the areas hold more; the settings' "Очищать поля перед
    // открытием" makes a file the whole image again.
    void aFileOverAnotherIsMarkedUntilTheAreasAreClearedFirst() {
        std::unique_ptr<MainWindow> form = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(form);
        m_messages.shown.clear();
        const fs::path eeprom = dir() / "eeprom.hex";
        std::ofstream(eeprom) << ":0243FE00AA55BE\r\n:00000001FF\r\n";  // data word 21FFh
        const std::string program = cp1251::fromFsPath(kSourceDir / "data/demo/blink16f877a.hex");
        m_dialogs.paths = {program};
        form->openImage();
        QCOMPARE(form->statusText(2), toQString(program));
        m_dialogs.paths = {cp1251::fromFsPath(eeprom)};
        form->openImage();
        QCOMPARE(form->statusText(2), toQString(cp1251::fromFsPath(eeprom)) + QStringLiteral(" + данные других файлов"));
        QVERIFY(!form->findChild<QStatusBar*>()->findChildren<QLabel*>().value(2)->toolTip().isEmpty());

        form->openSettings();
        form->settingsDialog()->clearBeforeOpenBox->setChecked(true);
        QTest::mouseClick(form->settingsDialog()->okButton, Qt::LeftButton);
        m_dialogs.paths = {program};
        form->openImage();
        QCOMPARE(form->statusText(2), toQString(program));
        QCOMPARE(form->session().area(ChipSession::kData).image().data()[0xFF], std::uint16_t{0xFF});
        QVERIFY(QSettings(settingsIni(), QSettings::IniFormat).value(QStringLiteral("files/ClearBeforeOpen")).toBool());
    }

    // The status bar's checksum follows the image: a blank chip's, a file
    // opened, a word typed into the program view, an option chosen that
    // protects the chip (its sum marked as the unprotected one).
    void theStatusBarShowsTheImagesChecksum() {
        std::unique_ptr<MainWindow> form = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(form);
        QCOMPARE(form->statusText(3), QStringLiteral("Контрольная сумма: 0FCF"));
        m_dialogs.paths = {cp1251::fromFsPath(kSourceDir / "data/demo/blink16f877a.hex")};
        form->openImage();
        QCOMPARE(form->statusText(3), QStringLiteral("Контрольная сумма: DFBF"));

        // Word 0 of the demo is 2805 (GOTO 5); 2806 adds one.
        auto* program = form->findChild<AreaView*>(QStringLiteral("programView"))->table();
        QTest::keyClick(program, Qt::Key_Return);
        QLineEdit* editor = program->cellEditor();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("2806"));
        QCOMPARE(form->session().area(ChipSession::kProg).image().data()[0], std::uint16_t{0x2806});
        QCOMPARE(form->statusText(3), QStringLiteral("Контрольная сумма: DFC0"));

        auto* grid = form->findChild<ConfigPanel*>(QStringLiteral("configPanel"));
        int cp = -1;
        for (int f = 0; f < ConfigGrid::kFieldCount; ++f)
            if (grid->model().field(f).caption() == "CP") cp = f;
        QVERIFY(cp >= 0);
        QComboBox* box = grid->fieldRow(cp)->comboBox();
        const int on = box->findText(QStringLiteral("Вкл"));
        box->setCurrentIndex(on);
        emit box->activated(on);  // as the operator's pick does
        QCOMPARE(form->statusText(3), QStringLiteral("Контрольная сумма: BFC0 (без учёта защиты)"));
    }

    // Made as small as it goes, the window keeps rows of both areas, the
    // whole tool bar and both page names of the configuration.
    void theSmallestWindowCutsNothing() {
        std::unique_ptr<MainWindow> form = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(form);
        form->resize(1, 1);
        QApplication::processEvents();
        const int rows = view(*form, "dataView")->height();
        QVERIFY(rows >= 100);
        QVERIFY2(view(*form, "programView")->height() >= rows, qPrintable(QString::number(view(*form, "programView")->height())));
        auto* bar = form->findChild<QToolBar*>(QStringLiteral("toolBar"));
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || !action->isVisible()) continue;
            QWidget* button = bar->widgetForAction(action);
            QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                     qPrintable(action->text()));
        }
        auto* pages = form->findChild<QTabBar*>(QStringLiteral("configPages"));
        for (int page = 0; page < pages->count(); ++page)
            QVERIFY2(pages->rect().contains(pages->tabRect(page)), qPrintable(pages->tabText(page)));
    }

    // A port the system refused to open names the system's reason in the
    // operator's words.
    void aRefusedOpenGivesTheSystemsReasonInRussian() {
        PortCheckup checkup;
        checkup.device = SerialDevice{};
        checkup.device->path = "/dev/ttyUSB0";
        checkup.access.allowed = true;
        checkup.openError = std::strerror(EIO);
        const QString advice = toQString(portAdvice(checkup));
        QVERIFY2(advice.contains(QStringLiteral("Система отказала в открытии /dev/ttyUSB0: ошибка ввода-вывода")),
                 qPrintable(advice));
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
        MainWindow form(seams());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.close();
        QCOMPARE(fs::file_size(dir() / "Brisel18.ini"), std::uintmax_t{StateRecord::kSize});
    }

    void passwordsSetTheAdministrativeCommands() {
        copyStarterDatabase(dir());
        startIn(dir());
        MainWindow form(seams());
        PasswordDialog* dop = form.passwordDialog();
        dop->setPasswordStore(PasswordStore(m_dir.filePath(QStringLiteral("access.ini"))));
        struct Entry {
            QString typed;
            bool editor, debug;
        };
        // The defaults: level 1 "quillbrookfen", level 2 "wobbler".
        for (const Entry& e : {Entry{"WOBBLER", true, true}, Entry{"nonsense", false, false},
                               Entry{"QuillBrookFen", true, false}, Entry{"wobbler ", false, false}}) {
            QTimer::singleShot(0, dop, [dop, e] {
                QTest::keyClicks(dop->passwordEdit, e.typed);
                QTest::keyClick(dop->passwordEdit, Qt::Key_Return);
            });
            form.askPassword();
            QCOMPARE(form.action(Command::kChipEditorItem)->isEnabled(), e.editor);
            QCOMPARE(form.action(Command::kUpgradeButton)->isEnabled(), e.editor);
            QCOMPARE(form.action(Command::kDebugWindowItem)->isEnabled(), e.debug);
            QCOMPARE(form.action(Command::kDebugWindowButton)->isEnabled(), e.debug);
        }
    }

    void wideLayoutSwitchesBothViews() {
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        form.resize(1000, 600);
        QCoreApplication::processEvents();
        QWidget* panel4 = form.findChild<QWidget*>(QStringLiteral("areaViews"));
        QCOMPARE(view(form, "programView")->displayFormat(), 1);
        QCOMPARE(view(form, "dataView")->displayFormat(), 1);
        QCOMPARE(panel4->width(), 731);
        form.resize(900, 600);
        QCoreApplication::processEvents();
        QCOMPARE(view(form, "programView")->displayFormat(), 0);
        QCOMPARE(panel4->width(), 444);
        form.close();
    }

    // The menus and the tool bar as the operators' documentation shows
    // them: where each item is, its shortcut, the buttons in their order
    // with the separators between groups.
    void menusAndToolBarAsTheOperatorsKnowThem() {
        copyStarterDatabase(dir());
        startIn(dir());
        MainWindow form(seams());
        QStringList titles;
        for (QAction* top : form.menuBar()->actions()) titles << top->text();
        QCOMPARE(titles, (QStringList{"Файл", "Управление", "Дейсвия", "Настройка", "Дополнительно"}));

        // The items of each menu, "-" for a separator, ">" before a submenu.
        const auto items = [](QMenu* menu) {
            QStringList names;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator())
                    names << QStringLiteral("-");
                else
                    names << (a->menu() ? ">" + a->menu()->objectName() : a->objectName());
            }
            return names;
        };
        const QList<QAction*> top = form.menuBar()->actions();
        QCOMPARE(items(top[0]->menu()), (QStringList{"openItem", "saveItem", "saveAsItem", "-", "exitItem"}));
        QCOMPARE(items(top[1]->menu()), (QStringList{"selectChipItem", "clearItem", "-", "identifierItem", "signatureItem"}));
        QCOMPARE(items(top[2]->menu()), (QStringList{"readItem", "blankCheckItem", "verifyItem", ">programMenu", ">functionsMenu", "-", "userJobItem"}));
        QCOMPARE(top[3]->objectName(), QStringLiteral("settingsItem"));
        // The production station's item is the one the original program did not have.
        QCOMPARE(items(top[4]->menu()), (QStringList{"passwordItem", "-", "chipEditorItem", "debugWindowItem", "-", "deviceTestItem", "upgradeItem",
                                                     "-", "stationItem"}));
        QCOMPARE(items(form.findChild<QMenu*>(QStringLiteral("programMenu"))),
                 (QStringList{"programAllItem", "programProgItem", "programDataItem", "programIdItem", "programConfigItem"}));
        QStringList functions;
        for (int k = 0; k < 16; ++k) functions << QStringLiteral("function%1Item").arg(k);
        functions << QStringLiteral("-") << QStringLiteral("detectChipItem");
        QCOMPARE(items(form.findChild<QMenu*>(QStringLiteral("functionsMenu"))), functions);

        const struct {
            const char* item;
            QKeySequence shortcut;
        } keys[] = {{"openItem", Qt::Key_F3}, {"saveAsItem", Qt::Key_F2}, {"exitItem", Qt::CTRL | Qt::Key_X}, {"selectChipItem", Qt::Key_F4},
                    {"readItem", Qt::Key_F7}, {"programAllItem", Qt::Key_F8}, {"userJobItem", Qt::Key_F5}, {"saveItem", {}}};
        for (const auto& k : keys) {
            const QKeySequence shortcut = form.findChild<QAction*>(QLatin1String(k.item))->shortcut();
            QVERIFY2(shortcut == k.shortcut, k.item);
        }

        QStringList buttons;
        for (QAction* a : form.findChild<QToolBar*>(QStringLiteral("toolBar"))->actions())
            buttons << (a->isSeparator() ? QStringLiteral("-") : a->objectName().chopped(6));
        QCOMPARE(buttons.join(' '), QStringLiteral("open save clear - selectChip signature identifier - userJob programAll read "
                                                   "blankCheck verify erase - password chipEditor debugWindow deviceTest upgrade"));
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("programAllButton"))->toolTip(),
                 QStringLiteral("Программирование микросхемы"));
        QCOMPARE(form.findChild<QAction*>(QStringLiteral("userJobButton"))->toolTip(), QStringLiteral(" "));
    }

    // At the window's first size every tool button is on the bar, one click
    // away, whichever chip's name stands before it, and none of them moves
    // when the name changes.
    void everyToolButtonStaysInPlaceWhateverTheChip() {
        const auto shown = shownWindow();
        QVERIFY(shown);
        MainWindow& form = *shown;
        auto* bar = form.findChild<QToolBar*>(QStringLiteral("toolBar"));
        std::map<QString, QRect> firstPlaces;
        const struct {
            const char* group;
            const char* chip;
        } chips[] = {{"PIC12", "PIC12F675"}, {"Сервис", "Прошивка Brisel18"}, {"PIC16", "PIC16F877A"}};
        for (const auto& chip : chips) {
            selectChip(form, QString::fromUtf8(chip.group), QString::fromUtf8(chip.chip));
            QCoreApplication::processEvents();
            QVERIFY(!chipLabel(form).isEmpty() || QString::fromUtf8(chip.group) == QStringLiteral("Сервис"));
            for (QAction* action : bar->actions()) {
                if (action->isSeparator() || !action->isVisible()) continue;
                QWidget* button = bar->widgetForAction(action);
                QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()),
                         qPrintable(action->objectName() + QStringLiteral(" is off the bar with ") + chip.chip));
                const QRect place(button->mapTo(&form, QPoint()), button->size());
                const auto [first, inserted] = firstPlaces.emplace(action->objectName(), place);
                QVERIFY2(first->second == place, qPrintable(action->objectName() + QStringLiteral(" moved")));
            }
            QCOMPARE(firstPlaces.size(), std::size_t{17});
        }
        form.close();
    }

    // The views, which paint their words themselves, and the configuration
    // rows read through Qt's accessibility as tables and named values; the
    // user job's button has a name though it shows no hint; the windows of
    // their own that are dialogs say so.
    void viewsAndPanelsReadThroughAccessibility() {
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        m_dialogs.paths = {cp1251::fromFsPath(kSourceDir / "data/demo/blink16f877a.hex")};
        form.openImage();

        QAccessibleInterface* program = QAccessible::queryAccessibleInterface(view(form, "programView")->table());
        QVERIFY(program && program->tableInterface());
        QCOMPARE(program->role(), QAccessible::Table);
        QCOMPARE(program->text(QAccessible::Name), QStringLiteral("Программная область"));
        QAccessibleTableInterface* table = program->tableInterface();
        QCOMPARE(table->columnCount(), 8);
        QCOMPARE(table->rowCount(), 0x2000 / 8);
        QCOMPARE(table->rowDescription(0), QStringLiteral("000000"));
        QAccessibleInterface* first = table->cellAt(0, 0);
        QVERIFY(first && first->tableCellInterface());
        QCOMPARE(first->text(QAccessible::Name), QStringLiteral("2805"));
        QCOMPARE(first->tableCellInterface()->rowHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("000000"));
        QCOMPARE(first->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), QStringLiteral("00/08"));
        // A row far off screen is there all the same.
        QCOMPARE(table->rowDescription(0x3FF), QStringLiteral("001FF8"));
        QCOMPARE(table->cellAt(0x3FF, 7)->text(QAccessible::Name), QStringLiteral("3FFF"));

        const struct {
            AreaView* grid;
            const char* firstRow;
        } small[] = {{form.identifierWindow()->view(), "002000"}, {form.signatureWindow()->view(), "002006"}};
        for (const auto& area : small) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(area.grid->table());
            QVERIFY(iface && iface->tableInterface());
            QCOMPARE(iface->tableInterface()->rowDescription(0), QString::fromLatin1(area.firstRow));
        }

        const auto* grid = form.findChild<ConfigPanel*>(QStringLiteral("configPanel"));
        QAccessibleInterface* fosc = QAccessible::queryAccessibleInterface(grid->fieldRow(0));
        QCOMPARE(fosc->role(), QAccessible::ComboBox);
        QCOMPARE(fosc->text(QAccessible::Name), QStringLiteral("FOSC"));
        QCOMPARE(fosc->text(QAccessible::Value), selectedOption(form, "FOSC"));
        QAccessibleInterface* word = QAccessible::queryAccessibleInterface(grid->wordRow(0));
        QCOMPARE(word->text(QAccessible::Name), QStringLiteral("002007"));

        auto* bar = form.findChild<QToolBar*>(QStringLiteral("toolBar"));
        QWidget* userJob = bar->widgetForAction(form.findChild<QAction*>(QStringLiteral("userJobButton")));
        QCOMPARE(QAccessible::queryAccessibleInterface(userJob)->text(QAccessible::Name), QStringLiteral("Пользователь"));

        form.testChannel();
        for (QWidget* dialog : {static_cast<QWidget*>(form.settingsDialog()), static_cast<QWidget*>(form.passwordDialog()),
                                static_cast<QWidget*>(form.channelTestDialog())})
            QCOMPARE(QAccessible::queryAccessibleInterface(dialog)->role(), QAccessible::Dialog);
        form.channelTestDialog()->close();
        form.close();
    }

    // Opened together, the identifier and the signature windows can both
    // be read: neither covers the other, and both lie on the screen.
    void identifierAndSignatureWindowsOpenApart() {
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        form.showIdentifierWindow();
        form.showSignatureWindow();
        QWidget* identifier = form.identifierWindow();
        QWidget* signature = form.signatureWindow();
        QVERIFY(QTest::qWaitForWindowExposed(identifier) && QTest::qWaitForWindowExposed(signature));
        QVERIFY2(!identifier->frameGeometry().intersects(signature->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 and %3,%4")
                                .arg(identifier->x())
                                .arg(identifier->y())
                                .arg(signature->x())
                                .arg(signature->y())));
        const QRect screen = form.screen()->availableGeometry();
        QVERIFY(screen.contains(identifier->frameGeometry()) && screen.contains(signature->frameGeometry()));
        form.close();
    }

    // The item and the button of a tool window are checked while it is
    // shown, however it was opened and however it went.
    void toolWindowItemsFollowTheirWindows() {
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        form.setAccessLevel(2);
        const struct {
            Command item, button;
            QWidget* window;
        } windows[] = {
            {Command::kIdentifierItem, Command::kIdentifierButton, form.identifierWindow()},
            {Command::kSignatureItem, Command::kSignatureButton, form.signatureWindow()},
            {Command::kDebugWindowItem, Command::kDebugWindowButton, form.debugWindow()},
        };
        const auto checked = [&form](Command c) { return form.action(c)->isChecked(); };
        for (const auto& w : windows) {
            QVERIFY(!checked(w.item) && !checked(w.button));
            // Through the button; a second click leaves the window shown.
            form.action(w.button)->trigger();
            QVERIFY(w.window->isVisible());
            QVERIFY(checked(w.item) && checked(w.button));
            form.action(w.item)->trigger();
            QVERIFY(w.window->isVisible());
            QVERIFY(checked(w.item) && checked(w.button));
            w.window->close();
            QVERIFY(!checked(w.item) && !checked(w.button));
        }
        // A new chip closes the area windows.
        form.showIdentifierWindow();
        form.showSignatureWindow();
        QVERIFY(checked(Command::kIdentifierItem) && checked(Command::kSignatureButton));
        selectChip(form, QStringLiteral("PIC18"), QStringLiteral("PIC18F452"));
        QVERIFY(!form.identifierWindow()->isVisible() && !form.signatureWindow()->isVisible());
        for (const Command c : {Command::kIdentifierItem, Command::kIdentifierButton, Command::kSignatureItem, Command::kSignatureButton})
            QVERIFY(!checked(c));
        // The windows show the session's areas.
        QCOMPARE(&form.identifierWindow()->view()->area(), &form.session().area(ChipSession::kId));
        QCOMPARE(&form.signatureWindow()->view()->area(), &form.session().area(ChipSession::kSign));
        form.close();
    }

    // With the program's own message boxes: the dialogs stay on top of the
    // main window, so a box a dialog shows goes over that dialog.
    void realMessageBoxesGoOverTheDialogThatShowsThem() {
        copyStarterDatabase(dir());
        startIn(dir());
        MainWindow::Seams real = seams();
        real.messages = nullptr;
        MessageBoxWatch boxes;
        const std::vector<MessageBoxWatch::Seen>& seen = boxes.seen;
        MainWindow form(real);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The port leads nowhere.
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].over, &form);

        form.openSettings();
        SettingsDialog* settings = form.settingsDialog();
        QVERIFY(!form.isEnabled());
        // An empty port, then one that will not open: both boxes belong to
        // the dialog, above it and modal to it alone, and the dialog has
        // the keyboard again once they are answered.
        settings->portNumber->setCurrentIndex(10);
        settings->okButton->click();
        settings->portNumber->setCurrentIndex(1);
        settings->okButton->click();
        QCOMPARE(seen.size(), std::size_t{3});
        QCOMPARE(seen[1].text, QStringLiteral("Некорректно выбран номер COM-порта."));
        QVERIFY(seen[2].text.startsWith(QStringLiteral("Порт COM2 невозможно открыть.")));
        QVERIFY(boxes.belongsTo(1, settings));
        QVERIFY(boxes.belongsTo(2, settings));
        QTRY_COMPARE(QApplication::activeWindow(), settings);
        settings->cancelButton->click();
        QVERIFY(form.isEnabled());
        // Closing the dialog hands the keyboard to the window it locked.
        QTRY_COMPARE(QApplication::activeWindow(), &form);
        form.close();
    }

    void serviceRecordRefusesJobsAndAllowsOnlyTheUpgrade() {
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        int requested = 0;
        // Only the hand-over is checked here; the job dialog has tests of its own.
        disconnect(&form, &MainWindow::jobRequested, nullptr, nullptr);
        connect(&form, &MainWindow::jobRequested, this, [&requested] { ++requested; });
        form.runDeviceCommand(JobRequest{JobKind::kUpgrade, 0, {}});
        QCOMPARE(requested, 0);
        QCOMPARE(toQString(m_messages.shown.back().text),
                 QStringLiteral("В выполнении отказано. Неправильно выбран тип микросхемы."));
        form.runDeviceCommand(JobRequest{JobKind::kRead, 0, {}});
        QCOMPARE(requested, 1);
        form.close();
    }

    // The stored production options go with the device commands they
    // concern; a used-only job on a chip without an erase function is
    // refused as the other refusals are, before anything is asked of the
    // job dialog.
    void productionOptionsGoWithTheDeviceCommands() {
        QVERIFY(JobOptionsStore(settingsIni()).save(JobOptions{true, true, {}, true}));
        const auto shown = shownWindow("PIC16", "PIC16F877A");
        QVERIFY(shown);
        MainWindow& form = *shown;
        std::vector<JobRequest> requested;
        disconnect(&form, &MainWindow::jobRequested, nullptr, nullptr);
        connect(&form, &MainWindow::jobRequested, this, [&requested](const JobRequest& r) { requested.push_back(r); });
        const struct {
            JobKind kind;
            bool usedOnly;
            bool failFast;
        } cases[] = {
            {JobKind::kProgramAll, true, false}, {JobKind::kProgramData, false, false},
            {JobKind::kVerify, false, true},     {JobKind::kBlankCheck, false, true},
            {JobKind::kRead, false, false},      {JobKind::kUserJob, false, false},
        };
        for (const auto& c : cases) {
            requested.clear();
            form.runDeviceCommand(JobRequest{c.kind, 0, {}});
            QCOMPARE(requested.size(), std::size_t{1});
            QCOMPARE(requested[0].usedOnly, c.usedOnly);
            QCOMPARE(requested[0].failFast, c.failFast);
            // The data area is kept where every area is programmed.
            QCOMPARE(requested[0].keepData, c.usedOnly);
        }

        ChipRecord noErase = form.currentChip();
        noErase.FunNames[0].clear();
        form.applyChip(noErase);
        requested.clear();
        const std::size_t before = m_messages.shown.size();
        form.runDeviceCommand(JobRequest{JobKind::kProgramAll, 0, {}});
        QVERIFY(requested.empty());
        QCOMPARE(m_messages.shown.size(), before + 1);
        QCOMPARE(m_messages.shown.back().title, OperatorMessages::Title::kMessage);
        QCOMPARE(toQString(m_messages.shown.back().text),
                 QStringLiteral("В выполнении отказано. Для программирования только занятых блоков нужна функция "
                                "стирания микросхемы."));
        // What needs no erase still goes.
        form.runDeviceCommand(JobRequest{JobKind::kVerify, 0, {}});
        QCOMPARE(requested.size(), std::size_t{1});
        form.close();
    }
};

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
