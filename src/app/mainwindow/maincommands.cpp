#include "app/mainwindow/maincommands.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/mainwindow/mainwindow.h"
#include "chipdb/chiprecord.h"
#include "ops/jobrequest.h"
#include "qt/qtext.h"

namespace {
constexpr int kFunctionCount = 16;
// A menu item or tool button that no rule enables, hides or checks.
constexpr Command kNoState = Command::kCount;

QIcon icon(const char* name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }

// A tool button is named after its icon: "program-all" -> "programAllButton".
QString buttonName(const char* icon) {
    QString name;
    bool upper = false;
    for (const char* c = icon; *c != '\0'; ++c) {
        if (*c == '-') {
            upper = true;
            continue;
        }
        name += upper ? QChar(*c).toUpper() : QChar(*c);
        upper = false;
    }
    return name + QStringLiteral("Button");
}

// The menus, by the place they have in the menu bar.
enum Menu : std::uint8_t { kNoMenu, kBar, kFile, kControl, kActions, kProgram, kFunctions, kExtra, kMenuCount };

// One command of the window: its menu item and its tool button, each with
// its own state, both running the same handler. Captions are UTF-8.
struct CommandRow {
    struct Item {
        Menu menu;  // the menu holding the item; none when kNoMenu
        bool separatorAbove;
        const char* name;  // the component name
        Command state;
        const char* caption;
        QKeyCombination shortcut;  // {} (Qt::Key_unknown): none
    };
    struct Button {
        int number = 0;  // its place on the tool bar; none when 0
        Command state = kNoState;
        const char* icon = "";
        const char* hint = "";  // also the button's text
    };
    // A handler of the window, a device command, or the menu the item opens.
    struct Handler {
        constexpr Handler(void (MainWindow::*handler)()) : click(handler) {}
        constexpr Handler(JobKind kind) : job(kind) {}
        constexpr Handler(Menu menu) : opens(menu) {}
        void (MainWindow::*click)() = nullptr;
        std::optional<JobKind> job;
        Menu opens = kNoMenu;
    };
    Item item;
    Button button;
    Handler handler;
};

using C = Command;
using K = JobKind;

// In menu order. The form numbers its tool bar's separators like its
// buttons (4, 8 and 15), so a gap in the button numbers is a separator.
const CommandRow kCommands[] = {
    // {menu, separator above, item, state, caption, shortcut}, {tool button, state, icon, hint}, handler
    {{kBar, false, "", kNoState, "Файл", {}}, {}, kFile},
    {{kFile, false, "openItem", C::kOpenItem, "Открыть", Qt::Key_F3}, {1, C::kOpenButton, "open", "Открыть файл"}, &MainWindow::openImage},
    {{kFile, false, "saveItem", C::kSaveItem, "Сохранить", {}}, {2, C::kSaveButton, "save", "Сохранить файл"}, &MainWindow::saveImage},
    {{kFile, false, "saveAsItem", C::kSaveAsItem, "Сохранить как", Qt::Key_F2}, {}, &MainWindow::saveImageAs},
    {{kFile, true, "exitItem", kNoState, "Выход", Qt::CTRL | Qt::Key_X}, {}, &MainWindow::exitProgram},
    {{kBar, false, "", kNoState, "Управление", {}}, {}, kControl},
    {{kControl, false, "selectChipItem", kNoState, "Выбор микросхемы", Qt::Key_F4},
     {5, kNoState, "select-chip", "Выбор микросхемы"}, &MainWindow::selectChip},
    {{kControl, false, "clearItem", C::kClearItem, "Очистить поля", {}}, {3, C::kClearButton, "clear", "Очистить поля данных"},
     &MainWindow::clearAreas},
    {{kControl, true, "identifierItem", C::kIdentifierItem, "Идентификатор", {}}, {7, C::kIdentifierButton, "identifier", "Идентификатор"},
     &MainWindow::showIdentifierWindow},
    {{kControl, false, "signatureItem", C::kSignatureItem, "Сигнатура", {}}, {6, C::kSignatureButton, "signature", "Сигнатура"},
     &MainWindow::showSignatureWindow},
    {{kBar, false, "", kNoState, "Дейсвия", {}}, {}, kActions},
    {{kActions, false, "readItem", C::kReadItem, "Читать м/с", Qt::Key_F7}, {11, C::kReadButton, "read", "Чтение микросхемы"},
     K::kRead},
    {{kActions, false, "blankCheckItem", C::kBlankCheckItem, "Проверить на чистоту", {}},
     {12, C::kBlankCheckButton, "blank-check", "Проверка на чистоту"}, K::kBlankCheck},
    {{kActions, false, "verifyItem", C::kVerifyItem, "Верифицировать", {}}, {13, C::kVerifyButton, "verify", "Верификация"},
     K::kVerify},
    {{kActions, false, "programMenu", C::kProgramMenu, "Программировать", {}}, {}, kProgram},
    {{kProgram, false, "programAllItem", C::kProgramAllItem, "Все", Qt::Key_F8},
     {10, C::kProgramAllButton, "program-all", "Программирование микросхемы"}, K::kProgramAll},
    {{kProgram, false, "programProgItem", C::kProgramProgItem, "Программную область", {}}, {}, K::kProgramProg},
    {{kProgram, false, "programDataItem", C::kProgramDataItem, "Область данных", {}}, {}, K::kProgramData},
    {{kProgram, false, "programIdItem", C::kProgramIdItem, "Идентификатор", {}}, {}, K::kProgramId},
    {{kProgram, false, "programConfigItem", C::kProgramConfigItem, "Конфигурацию", {}}, {}, K::kProgramCfg},
    // Its items run the chip's additional functions.
    {{kActions, false, "functionsMenu", C::kFunctionsMenu, "Дополнительные функции", {}}, {}, kFunctions},
    // The erase button runs the first additional function under its caption.
    {{kNoMenu, false, "", kNoState, "", {}}, {14, C::kEraseButton, "erase", "Стирание микросхемы"}, K::kFunction},
    // The user job's button shows no hint.
    {{kActions, true, "userJobItem", C::kUserJobItem, "Пользователь", Qt::Key_F5}, {9, C::kUserJobButton, "user-job", ""}, K::kUserJob},
    {{kBar, false, "settingsItem", kNoState, "Настройка", {}}, {}, &MainWindow::openSettings},
    {{kBar, false, "", kNoState, "Дополнительно", {}}, {}, kExtra},
    {{kExtra, false, "passwordItem", kNoState, "Пароль", {}}, {16, kNoState, "password", "Пароль"}, &MainWindow::askPassword},
    {{kExtra, true, "chipEditorItem", C::kChipEditorItem, "Редактор БД микросхем", {}},
     {17, C::kChipEditorButton, "chip-editor", "Редактор БД микросхем"}, &MainWindow::editChipDatabase},
    {{kExtra, false, "debugWindowItem", C::kDebugWindowItem, "Отладочное окно", {}}, {18, C::kDebugWindowButton, "debug-window", "Отладочное окно"},
     &MainWindow::showDebugWindow},
    {{kExtra, true, "deviceTestItem", C::kDeviceTestItem, "Тестирование устройства", {}},
     {19, C::kDeviceTestButton, "device-test", "Тестирование устройства"}, &MainWindow::testChannel},
    {{kExtra, false, "upgradeItem", C::kUpgradeItem, "Обновление версии", {}}, {20, C::kUpgradeButton, "upgrade", "Обновление версии"},
     K::kUpgrade},
    // The production station, a window of its own beside this one.
    {{kExtra, true, "stationItem", kNoState, "Производство…", {}}, {}, &MainWindow::openStation},
};

// The functions menu's last item, after the chip's functions.
const CommandRow::Handler kDetectHandler{&MainWindow::detectChip};

void run(MainWindow& form, const CommandRow::Handler& handler) {
    if (handler.click)
        (form.*handler.click)();
    else if (handler.job == K::kFunction)
        form.action(funCommand(0))->trigger();
    else
        form.runDeviceCommand(JobRequest{*handler.job, 0, {}});
}
}  // namespace

MainCommands::MainCommands(MainWindow& form, QMenuBar& menuBar, QToolBar& toolBar) {
    std::array<QMenu*, kMenuCount> menus{};
    std::vector<std::pair<int, QAction*>> buttons;
    auto command = [this, &form](Command state, const QString& text, const CommandRow::Handler& handler) {
        auto* action = new QAction(text, &form);
        action->setCheckable(Checkable(state));
        QObject::connect(action, &QAction::triggered, &form, [&form, &handler] { run(form, handler); });
        if (state != kNoState) m_actions[static_cast<std::size_t>(state)] = action;
        return action;
    };
    for (const CommandRow& row : kCommands) {
        const CommandRow::Item& item = row.item;
        const QString caption = QString::fromUtf8(item.caption);
        QMenu* menu = menus[item.menu];
        if (menu && item.separatorAbove) menu->addSeparator();
        if (row.handler.opens != kNoMenu) {
            QMenu* opened = menu ? menu->addMenu(caption) : menuBar.addMenu(caption);
            opened->setObjectName(QString::fromLatin1(item.name));
            menus[row.handler.opens] = opened;
            if (item.state != kNoState) m_actions[static_cast<std::size_t>(item.state)] = opened->menuAction();
        } else if (item.menu != kNoMenu) {
            QAction* action = command(item.state, caption, row.handler);
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.shortcut.key() != Qt::Key_unknown) action->setShortcut(QKeySequence(item.shortcut));
            if (menu)
                menu->addAction(action);
            else
                menuBar.addAction(action);
        }
        if (row.button.number == 0) continue;
        const QString hint = QString::fromUtf8(row.button.hint);
        // A button without a hint is named after its menu item all the same:
        // the text of an icon-only button is for assistive technology.
        QAction* button = command(row.button.state, hint.isEmpty() ? caption : hint, row.handler);
        button->setObjectName(buttonName(row.button.icon));
        button->setIcon(icon(row.button.icon));
        button->setToolTip(hint.isEmpty() ? QStringLiteral(" ") : hint);
        buttons.emplace_back(row.button.number, button);
    }

    // "Fun0" to "Fun15" until a chip names them.
    for (int k = 0; k < kFunctionCount; ++k) {
        auto* item = new QAction(QStringLiteral("Fun%1").arg(k), &form);
        item->setObjectName(QStringLiteral("function%1Item").arg(k));
        QObject::connect(item, &QAction::triggered, &form, [&form, k, item] {
            form.runDeviceCommand(JobRequest{JobKind::kFunction, k, fromQString(item->text()).value_or(std::string())});
        });
        menus[kFunctions]->addAction(item);
        m_actions[static_cast<std::size_t>(funCommand(k))] = item;
    }
    // Below the chip's own functions, the one every chip with a device ID has.
    menus[kFunctions]->addSeparator();
    QAction* detect = command(kNoState, QStringLiteral("Определить микросхему"), kDetectHandler);
    detect->setObjectName(QStringLiteral("detectChipItem"));
    menus[kFunctions]->addAction(detect);

    std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0 && buttons[i].first != buttons[i - 1].first + 1) toolBar.addSeparator();
        toolBar.addAction(buttons[i].second);
    }
}

void MainCommands::mirror(const CommandStates& states) {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        QAction* a = m_actions[i];
        if (!a) continue;
        const CommandState& state = states[static_cast<Command>(i)];
        a->setEnabled(state.enabled);
        a->setVisible(state.visible);
        if (a->isCheckable()) a->setChecked(state.checked);
    }
}

void MainCommands::nameFunctions(const ChipRecord& chip) {
    for (int k = 0; k < kFunctionCount; ++k) {
        const std::string& name = chip.FunNames[static_cast<std::size_t>(k)];
        if (!name.empty()) action(funCommand(k))->setText(toQString(name));
    }
}
