#include "app/mainwindow/tform1.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "app/areawindows/tfmareawindow.h"
#include "app/channeltest/tfmactiontest.h"
#include "app/chipedit/tfmeditchip.h"
#include "app/chipselect/tfmselectchip.h"
#include "app/debug/tfmotladka.h"
#include "app/jobs/productionlogging.h"
#include "app/jobs/tfmactionchip.h"
#include "app/mainwindow/areapanels.h"
#include "app/mainwindow/chipnamelabel.h"
#include "app/mainwindow/maincommands.h"
#include "app/mainwindow/portadvice.h"
#include "app/messages/qtfiledialogs.h"
#include "app/messages/qtoperatormessages.h"
#include "app/password/tfmdop.h"
#include "app/settings/tfmcfgsoft.h"
#include "qt/qtext.h"
#include "session/startup.h"
#include "text/cp1251.h"

namespace {
using Title = OperatorMessages::Title;

QString w(std::string_view cp1251Text) { return toQString(cp1251Text); }

constexpr int kFirstWidth = 709;
constexpr int kFirstHeight = 534;
// The title row: a spacer, the chip's name, a spacer, the tool bar.
constexpr int kLeftSpacer = 17;
constexpr int kRightSpacer = 16;
constexpr int kTitleSpacing = kLeftSpacer + kRightSpacer;
constexpr int kMinChipNameWidth = 80;

// The jobs that write the loaded image (to the chip, or to the device's
// firmware store) or compare the chip with it; the user job may do either.
bool usesLoadedImage(JobKind kind) {
    return ProgramsChip(kind) || kind == JobKind::kVerify || kind == JobKind::kUserJob || kind == JobKind::kUpgrade;
}
}  // namespace

TForm1::TForm1(QWidget* parent) : TForm1(Seams{}, parent) {}

TForm1::TForm1(Seams seams, QWidget* parent)
    : QMainWindow(parent),
      m_ownMessages(seams.messages ? nullptr : std::make_unique<QtOperatorMessages>(this)),
      m_ownDialogs(seams.fileDialogs ? nullptr : std::make_unique<QtFileDialogs>(this)),
      m_messages(seams.messages ? *seams.messages : *m_ownMessages),
      m_dialogs(seams.fileDialogs ? *seams.fileDialogs : *m_ownDialogs),
      m_port(std::move(seams.portMap)),
      m_link(m_port, m_clock, m_pump, m_flags),
      m_jobStore(std::move(seams.jobOptions)),
      m_jobOptions(m_jobStore.load()) {
    setWindowTitle(w("Терминальное ПО Brisel18"_w));
    resize(kFirstWidth, kFirstHeight);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleRow(central));
    m_panels = new AreaPanels(m_state.session, central);
    column->addWidget(m_panels, 1);
    setCentralWidget(central);
    buildStatusBar();

    FormCreate();
    if (m_started) createWindows();
}

// The views are the displays of the session's models, and Qt deletes the
// child widgets only after this window's members, the session among them,
// are gone: the views go first. The dialogs without a parent go with this
// window (OwnerLock) and touch nothing of it on their way.
TForm1::~TForm1() {
    delete m_ind;
    delete m_sign;
    delete takeCentralWidget();
}

void TForm1::FormCreate() {
    std::error_code error;
    m_state.StartupDirectory = cp1251::fromFsPath(std::filesystem::current_path(error));
    if (LoadChipDatabase(m_store, m_state.StartupDirectory, m_messages) == StartupOutcome::kQuit) return;
    LoadChipFacts(m_state.session, m_state.StartupDirectory, m_messages);
    m_commands = CommandStates::initial();
    mirrorCommands();
    m_flags.DebugLevel = 0;
    m_started = true;
}

// In the order the operators' documentation gives; the chip database
// editor fills its lists from the store the creation handler has loaded.
void TForm1::createWindows() {
    m_editChip = new TFmEditChip(m_store, m_messages, this);
    m_selectChip = new TFmSelectChip(m_store, m_state.settings, m_messages, this);
    m_dop = new TFmDop(this);
    m_sign = new TFmSign(m_state.session.area(ChipSession::kSign), this);
    m_ind = new TFmInd(m_state.session.area(ChipSession::kId), this);
    m_debug = new TFmOtladka(m_flags, this);
    m_debug->setWindowFlag(Qt::Window);
    m_link.setLogSink(m_debug);
    m_cfgSoft = new TFmCfgSoft(m_state.settings, m_jobOptions, m_jobStore,
                               [this](int port) { return OpenPort(port); }, m_messages, this, m_port.map());
    m_actionChip = new TFmActionChip(m_jobs, this);
    connect(this, &TForm1::jobRequested, this, &TForm1::runJob);
    m_port.setLostHandler([this](const QString& reason) { portLost(reason); });

    connect(m_ind, &TFmAreaWindow::shownChanged, this,
            [this](bool shown) { followWindow(ToolWindow::kIdentifier, shown); });
    connect(m_sign, &TFmAreaWindow::shownChanged, this,
            [this](bool shown) { followWindow(ToolWindow::kSignature, shown); });
    connect(m_debug, &TFmOtladka::shownChanged, this, [this](bool shown) { followWindow(ToolWindow::kDebug, shown); });
}

// The strip above the panels: the chip's name, then the tool bar.
QWidget* TForm1::buildTitleRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("Panel1"));
    row->setFixedHeight(27);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kLeftSpacer);
    m_label1 = new ChipNameLabel(row);
    m_label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = m_label1->font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    m_label1->setFont(labelFont);
    m_label1->setStyleSheet(QStringLiteral("color: purple;"));
    layout->addWidget(m_label1);
    layout->addSpacing(kRightSpacer);
    auto* toolBar = new QToolBar(row);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setIconSize(QSize(18, 18));
    // Buttons of 25 by 24 pixels, side by side.
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; } "
                                          "QToolButton { width: 21px; height: 20px; padding: 2px; margin: 0px; }"));
    layout->addWidget(toolBar, 1);
    m_commandBar = std::make_unique<MainCommands>(*this, *menuBar(), *toolBar);
    // The name takes what the whole tool bar leaves of the first width.
    m_label1->setSlotWidth(std::max(kMinChipNameWidth, kFirstWidth - kTitleSpacing - toolBar->sizeHint().width()));
    return row;
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const int widths[] = {150, 120, 50};
    const QString texts[] = {w("Версия 18.01"_w), w("Канал связи: COM1"_w), QString()};
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i < 2) panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
}

QAction* TForm1::action(Command command) const { return m_commandBar->action(command); }

QString TForm1::statusText(int panel) const { return m_statusPanels.at(static_cast<std::size_t>(panel))->text(); }

void TForm1::rejectedChip(std::string_view message) { m_messages.inform(Title::kError, message); }

void TForm1::mirrorCommands() { m_commandBar->mirror(m_commands); }

void TForm1::followWindow(ToolWindow window, bool shown) {
    m_commands.windowShown(window, shown);
    mirrorCommands();
}

void TForm1::showCurrentFile() { m_statusPanels[2]->setText(toQString(m_currentFile)); }

// Runs one file command on the session and shows what it changed.
void TForm1::runFileCommand(void (ImageFileCommands::*command)()) {
    (m_fileCommands.*command)();
    mirrorCommands();
    showCurrentFile();
}

void TForm1::N2Click() {
    const std::uint64_t loads = m_imageFiles.loadCount();
    runFileCommand(&ImageFileCommands::Open);
    // A load replaces the image, and with it any doubt about the last one.
    if (m_imageFiles.loadCount() == loads) return;
    const ImageFileResult& load = m_imageFiles.lastLoad();
    m_imageInDoubt = load.ok && (!load.hadData || load.lostWords > 0);
}

void TForm1::N3Click() { runFileCommand(&ImageFileCommands::Save); }

void TForm1::N22Click() { runFileCommand(&ImageFileCommands::SaveAs); }

void TForm1::N24Click() { close(); }

void TForm1::N25Click() {
    runFileCommand(&ImageFileCommands::Clear);
    m_imageInDoubt = false;
}

void TForm1::N12Click() {
    ChipRecord chosen;
    if (m_selectChip->SelectChip(this, chosen)) ApplyChip(chosen);
}

// The windows say when they are shown (followWindow).
void TForm1::N16Click() { m_ind->showArea(); }

void TForm1::N15Click() { m_sign->showArea(); }

void TForm1::N17Click() { m_debug->ShowDebugWindow(); }

void TForm1::Gf1Click() { setAccessLevel(m_dop->AskPassword()); }

void TForm1::N8Click() { m_cfgSoft->ShowSettings(); }

void TForm1::N10Click() { m_editChip->ShowEditor(); }

// Made on first use, as the device test is rarely needed.
void TForm1::N19Click() {
    reopenLostPort();
    if (!m_actionTest) m_actionTest = new TFmActionTest(m_link, m_flags, m_messages, this);
    m_actionTest->ShowTest();
}

void TForm1::setAccessLevel(int level) {
    m_commands.applyAccessLevel(level);
    mirrorCommands();
}

bool TForm1::ChipTypeCheck(const JobRequest& request) {
    const std::string_view refusal = JobRefusal(m_state.session.chip(), request);
    if (refusal.empty()) return true;
    m_messages.inform(Title::kMessage, refusal);
    return false;
}

void TForm1::runDeviceCommand(const JobRequest& command) {
    const JobRequest request = WithJobOptions(command, m_jobOptions);
    if (!ChipTypeCheck(request)) return;
    // A loaded image without data, or with words no area took, is most
    // likely the wrong file or the wrong chip: the operator sees the load's
    // warning once more before the first job that would write or compare
    // it, then the job goes on. A read replaces the image with the chip's.
    if (m_imageInDoubt && usesLoadedImage(request.kind)) {
        m_imageInDoubt = false;
        m_messages.inform(Title::kMessage, ImageFiles::dataLossText());
    }
    if (request.kind == JobKind::kRead) m_imageInDoubt = false;
    emit jobRequested(request);
}

void TForm1::runJob(const JobRequest& request) {
    reopenLostPort();
    // The unit's line is its only record: a log that cannot take it stops
    // the job before the chip is touched, and one not written is said.
    const JobLog jobLog = OpenJobLog(m_jobOptions, request.kind);
    if (!jobLog.refusal.empty()) {
        m_messages.inform(Title::kMessage, jobLog.refusal);
        return;
    }
    if (!jobLog.warning.empty()) m_messages.inform(Title::kWarning, jobLog.warning);
    const JobOutcome outcome = m_actionChip->runJob(request);
    if (!jobLog.log) return;
    const std::string error = LogProductionUnit(*jobLog.log, request.kind, outcome, outcome.stepSeconds,
                                                m_state.session.chip(),
                                                UnitSource{m_port.port().toStdString(), toQString(m_currentFile)});
    if (!error.empty()) m_messages.inform(Title::kError, error);
}

void TForm1::ApplyChip(const ChipRecord& chip) {
    // A copy, since the record may be the session's own, which the set-up
    // replaces.
    const ChipRecord record = chip;
    const std::vector<std::string> errors = m_state.session.applyChip(record);
    auto showErrors = [this, &errors] {
        for (const std::string& text : errors) m_messages.inform(Title::kError, text);
    };
    // A record whose areas cannot exist leaves the session, and so the
    // window, as they were.
    if (m_state.session.chip() != record) {
        showErrors();
        return;
    }
    if (m_ind) m_ind->close();
    if (m_sign) m_sign->close();
    m_commands.applyChip(record);
    m_currentFile.clear();
    m_imageInDoubt = false;
    showCurrentFile();

    m_panels->fitChip(record);
    m_label1->setText(ChipUsable(record) ? toQString(record.ChipName) : QString());
    // Each failing area or the grid says why; the others are set up all the same.
    showErrors();
    m_commandBar->nameFunctions(record);
    mirrorCommands();
}

bool TForm1::OpenPort(int portNumber) {
    const QString name = QStringLiteral("COM%1").arg(portNumber);
    m_port.close();
    QString error;
    if (m_port.setPort(name) && m_port.open(error)) {
        m_statusPanels[1]->setText(w("Канал связи: "_w) + name);
        return true;
    }
    m_port.close();
    const std::string port = name.toStdString();
    std::string message = std::string("Порт "_w) + port + std::string(" невозможно открыть. Возможные причины:"_w) +
                          '\r' + std::string(" ресурс используется в другом приложении,"_w) + '\r' +
                          std::string(" ресурс отсутствует в конфигурации компьютера."_w);
    // The cause and its cure (no device, no access, another owner named by
    // the device's lock, ModemManager), so the operator need not guess.
    const PortCheckup checkup = checkPort(m_port.map().devicePath(name).toLocal8Bit().toStdString(), SystemRoots(),
                                          UserIdentity::current());
    if (const std::string advice = portAdvice(checkup); !advice.empty()) message += '\r' + advice;
    m_messages.inform(Title::kError, message);
    m_statusPanels[1]->setText(w("Канал связи: Нет"_w));
    return false;
}

// The port closed itself when its device went: nothing is left to wake the
// program, and the operator sees that there is no channel.
void TForm1::portLost(const QString& reason) {
    m_statusPanels[1]->setText(w("Канал связи: Нет"_w));
    if (m_debug && m_flags.DebugLevel > 0)
        m_debug->addLine(std::string("Связь с устройством потеряна, порт закрыт: "_w) + m_port.port().toStdString() +
                         " (" + fromQStringLossy(reason) + ").");
}

// Quietly: a device still missing shows in the job's report as a closed port.
void TForm1::reopenLostPort() {
    QString error;
    if (m_port.lost() && m_port.open(error)) m_statusPanels[1]->setText(w("Канал связи: "_w) + m_port.port());
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce || !m_started) return;
    m_shownOnce = true;
    RestoreState(m_state, *this);
    m_panels->fitWidth(width());
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (m_started && m_shownOnce) SaveState(m_state);
    for (QWidget* window : std::initializer_list<QWidget*>{m_ind, m_sign, m_debug})
        if (window) window->hide();
    QMainWindow::closeEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_panels->fitWidth(width());
}
