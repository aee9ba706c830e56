#include "app/mainwindow/tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>
#include <system_error>

#include "app/areawindows/tfmareawindow.h"
#include "app/channeltest/tfmactiontest.h"
#include "app/chipedit/tfmeditchip.h"
#include "app/chipselect/tfmselectchip.h"
#include "app/config/tgridconfigpic.h"
#include "app/debug/tfmotladka.h"
#include "app/jobs/tfmactionchip.h"
#include "app/messages/qtfiledialogs.h"
#include "app/messages/qtoperatormessages.h"
#include "app/password/tfmdop.h"
#include "app/settings/tfmcfgsoft.h"
#include "app/views/tmyhexgrid.h"
#include "ops/jobenvironment.h"
#include "qt/qtext.h"
#include "session/imagefilecommands.h"
#include "session/imagefiles.h"
#include "session/startup.h"
#include "text/cp1251.h"

namespace {
using Title = OperatorMessages::Title;

constexpr int kNarrowPanelWidth = 444;
constexpr int kWidePanelWidth = 731;
// Past this window width both views show sixteen words a row.
constexpr int kWideLayoutFrom = 958;
constexpr int kDataViewHeight = 140;

QString w(std::string_view cp1251Text) { return toQString(cp1251Text); }

QIcon icon(const char* name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }
}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(Seams{}, parent) {}

TForm1::TForm1(Seams seams, QWidget* parent)
    : QMainWindow(parent),
      m_seams(std::move(seams)),
      m_port(m_seams.portMap),
      m_link(m_port, m_clock, m_pump, m_flags) {
    if (m_seams.messages) {
        m_messages = m_seams.messages;
    } else {
        m_ownMessages = std::make_unique<QtOperatorMessages>(this);
        m_messages = m_ownMessages.get();
    }
    if (m_seams.fileDialogs) {
        m_dialogs = m_seams.fileDialogs;
    } else {
        m_ownDialogs = std::make_unique<QtFileDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    m_link.setCurrentChip(&m_state.CurrentChip);

    setWindowTitle(w("Терминальное ПО Brisel18"_w));
    resize(709, 534);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* panel1 = new QWidget(central);
    panel1->setFixedHeight(27);
    column->addWidget(panel1);
    auto* body = new QWidget(central);
    column->addWidget(body, 1);
    setCentralWidget(central);

    buildMenu();
    buildToolBar(panel1);
    buildPanels(body);
    buildStatusBar();

    FormCreate();
    if (m_started) createWindows();
}

// The chip database editor and the job dialog are windows of their own (a
// child would be disabled along with this window while it is open), so they
// go here, before the job environment they use.
TForm1::~TForm1() {
    delete FmActionChip;
    delete FmEditChip;
}

void TForm1::FormCreate() {
    std::error_code error;
    m_state.StartupDirectory = cp1251::fromFsPath(std::filesystem::current_path(error));
    if (LoadChipDatabase(m_store, m_state.StartupDirectory, *m_messages) == StartupOutcome::kQuit) return;
    TabControl1->setCurrentIndex(0);
    GridConfigPic->setPrPage(0);
    m_commands = CommandStates::initial();
    mirrorCommands();
    m_flags.DebugLevel = 0;
    m_started = true;
}

// In the order the operators' documentation gives; the chip database
// editor fills its lists from the store the creation handler has loaded.
void TForm1::createWindows() {
    FmEditChip = new TFmEditChip(m_store, this, m_messages);
    FmSelectChip = new TFmSelectChip(m_store, m_state.settings, *m_messages, this);
    FmDop = new TFmDop(this);
    FmSign = new TFmSign(this);
    FmInd = new TFmInd(this);
    FmOtladka = new TFmOtladka(m_flags, this);
    FmOtladka->setWindowFlag(Qt::Window);
    m_link.setLogSink(FmOtladka);
    FmCfgSoft = new TFmCfgSoft(m_state.settings, [this](int port) { return OpenPort(port); }, this);
    FmCfgSoft->setMessages(m_messages);
    m_jobs = std::make_unique<JobEnvironment>(
        JobEnvironment{m_state.CurrentChip, m_state.settings, chipImage(), m_link, m_pump, {}});
    FmActionChip = new TFmActionChip(*m_jobs, this);
    connect(this, &TForm1::jobRequested, this, [this](const JobRequest& request) { FmActionChip->runJob(request); });

    connect(FmInd, &TFmAreaWindow::shownChanged, this, [this](bool shown) {
        action(Command::N16)->setChecked(shown);
        action(Command::ToolButton7)->setChecked(shown);
    });
    connect(FmSign, &TFmAreaWindow::shownChanged, this, [this](bool shown) {
        action(Command::N15)->setChecked(shown);
        action(Command::ToolButton6)->setChecked(shown);
    });
    connect(FmOtladka, &TFmOtladka::shownChanged, this, [this](bool shown) {
        action(Command::N17)->setChecked(shown);
        action(Command::ToolButton18)->setChecked(shown);
    });
}

QAction* TForm1::commandAction(Command command, const char* utf8Caption) {
    auto* a = new QAction(QString::fromUtf8(utf8Caption), this);
    m_actions[static_cast<std::size_t>(command)] = a;
    return a;
}

void TForm1::buildMenu() {
    using C = Command;
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    file->addAction(commandAction(C::N2, "Открыть"));
    action(C::N2)->setShortcut(QKeySequence(Qt::Key_F3));
    file->addAction(commandAction(C::N3, "Сохранить"));
    file->addAction(commandAction(C::N22, "Сохранить как"));
    action(C::N22)->setShortcut(QKeySequence(Qt::Key_F2));
    file->addSeparator();
    N24 = file->addAction(QStringLiteral("Выход"));
    N24->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));

    QMenu* control = bar->addMenu(QStringLiteral("Управление"));
    N12 = control->addAction(QStringLiteral("Выбор микросхемы"));
    N12->setShortcut(QKeySequence(Qt::Key_F4));
    control->addAction(commandAction(C::N25, "Очистить поля"));
    control->addSeparator();
    control->addAction(commandAction(C::N16, "Идентификатор"));
    control->addAction(commandAction(C::N15, "Сигнатура"));

    QMenu* actions = bar->addMenu(QStringLiteral("Дейсвия"));
    actions->addAction(commandAction(C::NRead, "Читать м/с"));
    action(C::NRead)->setShortcut(QKeySequence(Qt::Key_F7));
    actions->addAction(commandAction(C::NBlank, "Проверить на чистоту"));
    actions->addAction(commandAction(C::NVerif, "Верифицировать"));
    NProg = actions->addMenu(QStringLiteral("Программировать"));
    m_actions[static_cast<std::size_t>(C::NProg)] = NProg->menuAction();
    NProg->addAction(commandAction(C::NProgAll, "Все"));
    action(C::NProgAll)->setShortcut(QKeySequence(Qt::Key_F8));
    NProg->addAction(commandAction(C::NProgP, "Программную область"));
    NProg->addAction(commandAction(C::NProgD, "Область данных"));
    NProg->addAction(commandAction(C::NProgI, "Идентификатор"));
    NProg->addAction(commandAction(C::NProgC, "Конфигурацию"));
    DopFun = actions->addMenu(QStringLiteral("Дополнительные функции"));
    m_actions[static_cast<std::size_t>(C::DopFun)] = DopFun->menuAction();
    for (int k = 0; k < 16; ++k) {
        QAction* fun = commandAction(funCommand(k), "");
        fun->setText(QStringLiteral("Fun%1").arg(k));
        DopFun->addAction(fun);
    }
    actions->addSeparator();
    actions->addAction(commandAction(C::F51, "Пользователь"));
    action(C::F51)->setShortcut(QKeySequence(Qt::Key_F5));

    N8 = bar->addAction(QStringLiteral("Настройка"));

    QMenu* extra = bar->addMenu(QStringLiteral("Дополнительно"));
    Gf1 = extra->addAction(QStringLiteral("Пароль"));
    extra->addSeparator();
    extra->addAction(commandAction(C::N10, "Редактор БД микросхем"));
    extra->addAction(commandAction(C::N17, "Отладочное окно"));
    extra->addSeparator();
    extra->addAction(commandAction(C::N19, "Тестирование устройства"));
    extra->addAction(commandAction(C::N20, "Обновление версии"));

    for (const C c : {C::N16, C::N15, C::N17}) action(c)->setCheckable(true);
}

void TForm1::buildToolBar(QWidget* row) {
    using C = Command;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(17);
    Label1 = new QLabel(row);
    QFont labelFont = Label1->font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    Label1->setFont(labelFont);
    Label1->setStyleSheet(QStringLiteral("color: purple;"));
    layout->addWidget(Label1);
    layout->addSpacing(16);
    ToolBar1 = new QToolBar(row);
    ToolBar1->setIconSize(QSize(18, 18));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { border: none; } QToolButton { width: 21px; height: 20px; }"));
    layout->addWidget(ToolBar1, 1);

    auto add = [this](C command, const char* iconName, const char* hint) {
        QAction* a = commandAction(command, hint);
        a->setIcon(icon(iconName));
        a->setToolTip(QString::fromUtf8(hint));
        ToolBar1->addAction(a);
        return a;
    };
    add(C::ToolButton1, "open", "Открыть файл");
    add(C::ToolButton2, "save", "Сохранить файл");
    add(C::ToolButton3, "clear", "Очистить поля данных");
    ToolBar1->addSeparator();
    ToolButton5 = new QAction(icon("select-chip"), QStringLiteral("Выбор микросхемы"), this);
    ToolBar1->addAction(ToolButton5);
    add(C::ToolButton6, "signature", "Сигнатура")->setCheckable(true);
    add(C::ToolButton7, "identifier", "Идентификатор")->setCheckable(true);
    ToolBar1->addSeparator();
    // The user job's button shows no hint.
    add(C::ToolButton9, "user-job", "")->setToolTip(QStringLiteral(" "));
    add(C::ToolButton10, "program-all", "Программирование микросхемы");
    add(C::ToolButton11, "read", "Чтение микросхемы");
    add(C::ToolButton12, "blank-check", "Проверка на чистоту");
    add(C::ToolButton13, "verify", "Верификация");
    add(C::ToolButton14, "erase", "Стирание микросхемы");
    ToolBar1->addSeparator();
    ToolButton16 = new QAction(icon("password"), QStringLiteral("Пароль"), this);
    ToolBar1->addAction(ToolButton16);
    add(C::ToolButton17, "chip-editor", "Редактор БД микросхем");
    add(C::ToolButton18, "debug-window", "Отладочное окно")->setCheckable(true);
    add(C::ToolButton19, "device-test", "Тестирование устройства");
    add(C::ToolButton20, "upgrade", "Обновление версии");

    auto on = [this](C c, auto handler) { connect(action(c), &QAction::triggered, this, handler); };
    on(C::N2, &TForm1::N2Click);
    on(C::ToolButton1, &TForm1::N2Click);
    on(C::N3, &TForm1::N3Click);
    on(C::ToolButton2, &TForm1::N3Click);
    on(C::N22, &TForm1::N22Click);
    on(C::N25, &TForm1::N25Click);
    on(C::ToolButton3, &TForm1::N25Click);
    on(C::N16, &TForm1::N16Click);
    on(C::ToolButton7, &TForm1::N16Click);
    on(C::N15, &TForm1::N15Click);
    on(C::ToolButton6, &TForm1::N15Click);
    on(C::N17, &TForm1::N17Click);
    on(C::ToolButton18, &TForm1::N17Click);
    connect(N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(ToolButton5, &QAction::triggered, this, &TForm1::N12Click);
    connect(Gf1, &QAction::triggered, this, &TForm1::Gf1Click);
    connect(ToolButton16, &QAction::triggered, this, &TForm1::Gf1Click);
    connect(N24, &QAction::triggered, this, &QWidget::close);
    connect(N8, &QAction::triggered, this, &TForm1::N8Click);
    on(C::N10, &TForm1::N10Click);
    on(C::ToolButton17, &TForm1::N10Click);
    on(C::N19, &TForm1::N19Click);
    on(C::ToolButton19, &TForm1::N19Click);

    auto job = [this](C c, JobKind kind) {
        connect(action(c), &QAction::triggered, this, [this, kind] { runDeviceCommand(JobRequest{kind, 0, {}}); });
    };
    job(C::NProgAll, JobKind::kProgramAll);
    job(C::ToolButton10, JobKind::kProgramAll);
    job(C::NProgP, JobKind::kProgramProg);
    job(C::NProgD, JobKind::kProgramData);
    job(C::NProgI, JobKind::kProgramId);
    job(C::NProgC, JobKind::kProgramCfg);
    job(C::NRead, JobKind::kRead);
    job(C::ToolButton11, JobKind::kRead);
    job(C::NBlank, JobKind::kBlankCheck);
    job(C::ToolButton12, JobKind::kBlankCheck);
    job(C::NVerif, JobKind::kVerify);
    job(C::ToolButton13, JobKind::kVerify);
    job(C::F51, JobKind::kUserJob);
    job(C::ToolButton9, JobKind::kUserJob);
    job(C::N20, JobKind::kUpgrade);
    job(C::ToolButton20, JobKind::kUpgrade);
    for (int k = 0; k < 16; ++k) {
        QAction* fun = action(funCommand(k));
        connect(fun, &QAction::triggered, this, [this, k, fun] {
            runDeviceCommand(JobRequest{JobKind::kFunction, k, fromQString(fun->text()).value_or(std::string())});
        });
    }
    // The erase button runs the first additional function under its caption.
    connect(action(C::ToolButton14), &QAction::triggered, this, [this] { action(funCommand(0))->trigger(); });
}

void TForm1::buildPanels(QWidget* body) {
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* panel4 = new QFrame(body);
    panel4->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel4 = panel4;
    Panel4->setFixedWidth(kNarrowPanelWidth);
    auto* left = new QVBoxLayout(Panel4);
    left->setContentsMargins(1, 1, 1, 1);
    left->setSpacing(0);
    MyHexGrid_P = new TMyHexGrid(Panel4);
    MyHexGrid_P->setTitle(w(" Программная область: "_w));
    MyHexGrid_D = new TMyHexGrid(Panel4);
    MyHexGrid_D->setTitle(w(" Область данных: "_w));
    MyHexGrid_D->setFixedHeight(kDataViewHeight);
    left->addWidget(MyHexGrid_P, 1);
    left->addWidget(MyHexGrid_D, 0);
    row->addWidget(Panel4);

    auto* panel5 = new QFrame(body);
    panel5->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel5 = panel5;
    auto* stack = new QGridLayout(Panel5);
    stack->setContentsMargins(1, 1, 1, 1);
    auto* picture = new QLabel(Panel5);
    picture->setPixmap(QIcon(QStringLiteral(":/icons/chip-picture.svg")).pixmap(96, 96));
    stack->addWidget(picture, 0, 0, Qt::AlignCenter);
    GroupBox1 = new QGroupBox(w(" Область конфигурации: "_w), Panel5);
    auto* config = new QVBoxLayout(GroupBox1);
    config->setContentsMargins(2, 2, 2, 2);
    TabControl1 = new QTabBar(GroupBox1);
    TabControl1->addTab(w("Конфигурация"_w));
    TabControl1->addTab(w("Редактор"_w));
    GridConfigPic = new TGridConfigPic(GroupBox1);
    config->addWidget(TabControl1);
    config->addWidget(GridConfigPic, 1);
    stack->addWidget(GroupBox1, 0, 0);
    GroupBox1->raise();
    row->addWidget(Panel5, 1);

    connect(TabControl1, &QTabBar::currentChanged, this, [this](int index) { GridConfigPic->setPrPage(index == 0 ? 0 : 1); });
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    const int widths[] = {150, 120, 50};
    const QString texts[] = {w("Версия 18.01"_w), w("Канал связи: COM1"_w), QString()};
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2) panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        StatusPanels[i] = panel;
    }
}

ChipImage TForm1::chipImage() {
    ChipImage image;
    image.prog = &MyHexGrid_P->area();
    image.data = &MyHexGrid_D->area();
    image.id = FmInd ? &FmInd->grid()->area() : nullptr;
    image.sign = FmSign ? &FmSign->grid()->area() : nullptr;
    image.cfg = &GridConfigPic->model();
    return image;
}

ConfigGrid& TForm1::configGrid() { return GridConfigPic->model(); }

void TForm1::rejectedChip(std::string_view message) { m_messages->inform(Title::kError, message); }

void TForm1::mirrorCommands() {
    for (std::size_t i = 0; i < kCommandCount; ++i) {
        QAction* a = m_actions[i];
        if (!a) continue;
        a->setEnabled(m_commands[static_cast<Command>(i)].enabled);
        a->setVisible(m_commands[static_cast<Command>(i)].visible);
    }
}

void TForm1::showCurrentFile() { StatusPanels[2]->setText(toQString(m_currentFile)); }

ImageFiles TForm1::imageFiles() { return ImageFiles(m_state.CurrentChip, chipImage(), m_hexFile, *m_messages); }

// Runs one file command on the current chip and shows what it changed.
void TForm1::runFileCommand(void (ImageFileCommands::*command)()) {
    ImageFiles files = imageFiles();
    ImageFileCommands commands(m_state.CurrentChip, chipImage(), files, *m_dialogs, *m_messages, m_commands,
                               m_currentFile);
    (commands.*command)();
    mirrorCommands();
    showCurrentFile();
}

void TForm1::N2Click() { runFileCommand(&ImageFileCommands::Open); }

void TForm1::N3Click() { runFileCommand(&ImageFileCommands::Save); }

void TForm1::N22Click() { runFileCommand(&ImageFileCommands::SaveAs); }

void TForm1::N25Click() { runFileCommand(&ImageFileCommands::Clear); }

void TForm1::N12Click() {
    if (FmSelectChip->SelectChip(this, m_state.CurrentChip)) ApplyChip(m_state.CurrentChip);
}

void TForm1::N16Click() {
    FmInd->showArea();
    action(Command::N16)->setChecked(true);
    action(Command::ToolButton7)->setChecked(true);
}

void TForm1::N15Click() {
    FmSign->showArea();
    action(Command::N15)->setChecked(true);
    action(Command::ToolButton6)->setChecked(true);
}

void TForm1::N17Click() {
    FmOtladka->ShowDebugWindow();
    action(Command::N17)->setChecked(true);
    action(Command::ToolButton18)->setChecked(true);
}

void TForm1::Gf1Click() { setAccessLevel(FmDop->AskPassword()); }

void TForm1::N8Click() { FmCfgSoft->ShowSettings(); }

void TForm1::N10Click() { FmEditChip->ShowEditor(); }

void TForm1::N19Click() {
    if (!FmActionTest) {
        FmActionTest = new TFmActionTest(m_link, m_flags, this);
        FmActionTest->setMessages(m_messages);
    }
    FmActionTest->ShowTest();
}

void TForm1::setAccessLevel(int level) {
    m_commands.applyAccessLevel(level);
    mirrorCommands();
}

bool TForm1::ChipTypeCheck(bool upgrade) {
    if (m_state.CurrentChip.isService() == upgrade) return true;
    m_messages->inform(Title::kMessage, "В выполнении отказано. Неправильно выбран тип микросхемы."_w);
    return false;
}

void TForm1::runDeviceCommand(const JobRequest& request) {
    if (!ChipTypeCheck(request.kind == JobKind::kUpgrade)) return;
    emit jobRequested(request);
}

void TForm1::ApplyChip(const ChipRecord& chip) {
    // A copy, since the record may be the current chip that a failure
    // message's event processing could see replaced.
    const ChipRecord record = chip;
    if (FmInd) FmInd->close();
    if (FmSign) FmSign->close();
    m_commands.applyChip(record);
    m_currentFile.clear();
    showCurrentFile();

    if (!ChipUsable(record)) {
        Panel4->hide();
        GroupBox1->hide();
        Label1->clear();
        mirrorCommands();
        return;
    }
    Panel4->show();
    Label1->setText(toQString(record.ChipName));

    MyHexGrid_P->setVisible(record.hasProgArea());
    if (record.hasProgArea()) {
        MyHexGrid_D->setFixedHeight(kDataViewHeight);
    } else {
        // Without a program view the data view fills the panel.
        MyHexGrid_D->setMinimumHeight(0);
        MyHexGrid_D->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    MyHexGrid_D->setVisible(record.hasDataArea());
    GroupBox1->setVisible(record.hasCfgArea());
    // Each failing view or grid says why; the others are still set up.
    SetUpChipImage(record, chipImage(),
                   [this](const std::string& text) { m_messages->inform(Title::kError, text); });
    for (int k = 0; k < 16; ++k) {
        const std::string& name = record.FunNames[static_cast<std::size_t>(k)];
        if (!name.empty()) action(funCommand(k))->setText(toQString(name));
    }
    mirrorCommands();
}

bool TForm1::OpenPort(int portNumber) {
    const QString name = QStringLiteral("COM%1").arg(portNumber);
    m_port.close();
    QString error;
    if (m_port.setPort(name) && m_port.open(error)) {
        StatusPanels[1]->setText(w("Канал связи: "_w) + name);
        return true;
    }
    m_port.close();
    const std::string port = name.toStdString();
    m_messages->inform(Title::kError, std::string("Порт "_w) + port +
                                          std::string(" невозможно открыть. Возможные причины:"_w) + '\r' +
                                          std::string(" ресурс используется в другом приложении,"_w) + '\r' +
                                          std::string(" ресурс отсутствует в конфигурации компьютера."_w));
    StatusPanels[1]->setText(w("Канал связи: Нет"_w));
    return false;
}

void TForm1::layOutForWidth() {
    const bool wide = width() > kWideLayoutFrom;
    const int format = wide ? 1 : 0;
    Panel4->setFixedWidth(wide ? kWidePanelWidth : kNarrowPanelWidth);
    if (MyHexGrid_P->prScrFormat() != format) MyHexGrid_P->setPrScrFormat(format);
    if (MyHexGrid_D->prScrFormat() != format) MyHexGrid_D->setPrScrFormat(format);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce || !m_started) return;
    m_shownOnce = true;
    RestoreState(m_state, *this);
    layOutForWidth();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_started && m_shownOnce) SaveState(m_state, *this);
    for (QWidget* window : {static_cast<QWidget*>(FmInd), static_cast<QWidget*>(FmSign), static_cast<QWidget*>(FmOtladka)})
        if (window) window->hide();
    QMainWindow::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    layOutForWidth();
}
