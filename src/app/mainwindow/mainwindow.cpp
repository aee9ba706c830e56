#include "app/mainwindow/mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "app/areawindows/areawindow.h"
#include "app/channeltest/channeltestdialog.h"
#include "app/chipedit/chipdatabaseeditor.h"
#include "app/chipselect/chipselectiondialog.h"
#include "app/debug/debugwindow.h"
#include "app/jobs/productionlogging.h"
#include "app/jobs/jobdialog.h"
#include "app/mainwindow/areapanels.h"
#include "app/mainwindow/chipnamelabel.h"
#include "app/mainwindow/maincommands.h"
#include "app/mainwindow/portadvice.h"
#include "app/messages/qtfiledialogs.h"
#include "app/messages/qtoperatormessages.h"
#include "app/password/passworddialog.h"
#include "app/settings/settingsdialog.h"
#include "app/station/stationwindow.h"
#include "production/programmedwords.h"
#include "qt/passwordstore.h"
#include "qt/productionsettings.h"
#include "qt/qtext.h"
#include "session/accesslevel.h"
#include "session/chipdetection.h"
#include "session/imagechecksum.h"
#include "session/startup.h"
#include "text/cp1251.h"
#include "text/hextext.h"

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

MainWindow::MainWindow(QWidget* parent) : MainWindow(Seams{}, parent) {}

MainWindow::MainWindow(Seams seams, QWidget* parent)
    : QMainWindow(parent),
      m_ownMessages(seams.messages ? nullptr : std::make_unique<QtOperatorMessages>(this)),
      m_ownDialogs(seams.fileDialogs ? nullptr : std::make_unique<QtFileDialogs>(this)),
      m_messages(seams.messages ? *seams.messages : *m_ownMessages),
      m_dialogs(seams.fileDialogs ? *seams.fileDialogs : *m_ownDialogs),
      m_port(std::move(seams.portMap)),
      m_link(m_port, m_clock, m_pump, m_flags),
      m_jobStore(std::move(seams.jobOptions)),
      m_jobOptions(m_jobStore.load()),
      m_operatorModeEntry(std::move(seams.operatorModeEntry)) {
    setWindowTitle(w("Терминальное ПО Brisel18"_w));
    resize(kFirstWidth, kFirstHeight);
    // Narrower, the tool bar, the page names and the configuration's values
    // would be cut; the height follows the views' own minimums.
    setMinimumWidth(kFirstWidth);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleRow(central));
    m_panels = new AreaPanels(m_state.session, central);
    column->addWidget(m_panels, 1);
    connect(m_panels, &AreaPanels::imageEdited, this, &MainWindow::showChecksum);
    setCentralWidget(central);
    buildStatusBar();

    createParts();
    if (m_started) createWindows();
}

// The views are the displays of the session's models, and Qt deletes the
// child widgets only after this window's members, the session among them,
// are gone: the views go first. The dialogs without a parent go with this
// window (OwnerLock) and touch nothing of it on their way.
MainWindow::~MainWindow() {
    // A top-level window of its own: its tiles end their units and let
    // their ports go before the session they copy goes.
    delete m_stationWindow;
    delete m_identifierWindow;
    delete m_signatureWindow;
    delete takeCentralWidget();
}

void MainWindow::createParts() {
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
void MainWindow::createWindows() {
    m_chipEditor = new ChipDatabaseEditor(m_store, m_messages, this);
    m_chipSelection = new ChipSelectionDialog(m_store, m_state.settings, m_messages, this);
    m_passwordDialog = new PasswordDialog(this);
    m_signatureWindow = new SignatureWindow(m_state.session.area(ChipSession::kSign), this);
    m_identifierWindow = new IdentifierWindow(m_state.session.area(ChipSession::kId), this);
    m_debugWindow = new DebugWindow(m_flags, this);
    m_debugWindow->setWindowFlag(Qt::Window);
    m_link.setLogSink(m_debugWindow);
    m_settingsDialog = new SettingsDialog(m_state.settings, m_jobOptions, m_jobStore,
                               [this](int port) { return openPort(port); }, m_messages, this, m_port.map());
    connect(m_settingsDialog, &SettingsDialog::clearBeforeOpenChosen, this,
            [this](bool clear) { m_fileCommands.setClearBeforeOpen(clear); });
    m_fileCommands.setClearBeforeOpen(m_jobStore.clearsBeforeOpen());
    m_jobDialog = new JobDialog(m_jobs, this);
    connect(this, &MainWindow::jobRequested, this, &MainWindow::runJob);
    m_port.setLostHandler([this](const QString& reason) { portLost(reason); });

    connect(m_identifierWindow, &AreaWindow::shownChanged, this,
            [this](bool shown) { followWindow(ToolWindow::kIdentifier, shown); });
    connect(m_signatureWindow, &AreaWindow::shownChanged, this,
            [this](bool shown) { followWindow(ToolWindow::kSignature, shown); });
    connect(m_debugWindow, &DebugWindow::shownChanged, this, [this](bool shown) { followWindow(ToolWindow::kDebug, shown); });
}

// The strip above the panels: the chip's name, then the tool bar.
QWidget* MainWindow::buildTitleRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("titleRow"));
    row->setFixedHeight(27);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(kLeftSpacer);
    m_chipName = new ChipNameLabel(row);
    m_chipName->setObjectName(QStringLiteral("chipName"));
    QFont labelFont = m_chipName->font();
    labelFont.setBold(true);
    labelFont.setPixelSize(13);
    m_chipName->setFont(labelFont);
    m_chipName->setStyleSheet(QStringLiteral("color: purple;"));
    layout->addWidget(m_chipName);
    layout->addSpacing(kRightSpacer);
    auto* toolBar = new QToolBar(row);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    toolBar->setIconSize(QSize(18, 18));
    // Buttons of 25 by 24 pixels, side by side.
    toolBar->setStyleSheet(QStringLiteral("QToolBar { border: none; spacing: 0px; } "
                                          "QToolButton { width: 21px; height: 20px; padding: 2px; margin: 0px; }"));
    layout->addWidget(toolBar, 1);
    m_commandBar = std::make_unique<MainCommands>(*this, *menuBar(), *toolBar);
    // The name takes what the whole tool bar leaves of the first width.
    m_chipName->setSlotWidth(std::max(kMinChipNameWidth, kFirstWidth - kTitleSpacing - toolBar->sizeHint().width()));
    return row;
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    const int widths[] = {150, 120, 50, 170};
    const QString texts[] = {w("Версия 18.01"_w), w("Канал связи: COM1"_w), QString(), QString()};
    for (std::size_t i = 0; i < m_statusPanels.size(); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setMinimumWidth(widths[i]);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i != 2) panel->setAlignment(Qt::AlignCenter);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_statusPanels[i] = panel;
    }
    m_batchPanel = new QLabel(bar);
    m_batchPanel->setObjectName(QStringLiteral("batchPanel"));
    m_batchPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bar->addWidget(m_batchPanel);
    m_batchPanel->hide();
}

QAction* MainWindow::action(Command command) const { return m_commandBar->action(command); }

QString MainWindow::statusText(int panel) const { return m_statusPanels.at(static_cast<std::size_t>(panel))->text(); }

void MainWindow::rejectedChip(std::string_view message) { m_messages.inform(Title::kError, message); }

void MainWindow::mirrorCommands() { m_commandBar->mirror(m_commands); }

void MainWindow::followWindow(ToolWindow window, bool shown) {
    m_commands.windowShown(window, shown);
    mirrorCommands();
}

void MainWindow::showCurrentFile() {
    QString text = toQString(m_currentFile);
    QString tip;
    if (m_fileCommands.imageExceedsFile()) {
        text += w(" + данные других файлов"_w);
        tip = w("В полях есть данные, которых нет в этом файле: он открыт поверх ранее загруженных данных. "
                "Программироваться будет все, что в полях. Очистить поля перед открытием можно в \"Настройке\"."_w);
    }
    m_statusPanels[2]->setText(text);
    m_statusPanels[2]->setToolTip(tip);
    showChecksum();
}

void MainWindow::showChecksum() {
    QLabel* panel = m_statusPanels[3];
    const ChipRecord& chip = m_state.session.chip();
    if (!ChipUsable(chip) || chip.isService()) {
        panel->clear();
        panel->setToolTip(QString());
        return;
    }
    const ImageChecksum checksum = imageChecksum(m_state.session);
    panel->setText(w("Контрольная сумма: "_w) + toQString(checksumText(checksum)));
    panel->setToolTip(checksum.protectedChip
                          ? w("Сумма образа без защиты кода: у защищенной микросхемы средства изготовителя "
                              "считают ее по другому правилу."_w)
                          : w("Контрольная сумма образа, как ее показывают средства изготовителя микросхемы."_w));
}

// Runs one file command on the session and shows what it changed.
void MainWindow::runFileCommand(void (ImageFileCommands::*command)()) {
    (m_fileCommands.*command)();
    mirrorCommands();
    showCurrentFile();
}

void MainWindow::openImage() {
    const std::uint64_t loads = m_imageFiles.loadCount();
    runFileCommand(&ImageFileCommands::Open);
    // A load replaces the image, and with it any doubt about the last one.
    if (m_imageFiles.loadCount() == loads) return;
    m_imageInDoubt = m_imageFiles.lastLoad().inDoubt();
}

void MainWindow::saveImage() { runFileCommand(&ImageFileCommands::Save); }

void MainWindow::saveImageAs() { runFileCommand(&ImageFileCommands::SaveAs); }

void MainWindow::exitProgram() { close(); }

void MainWindow::clearAreas() {
    runFileCommand(&ImageFileCommands::Clear);
    m_imageInDoubt = false;
}

void MainWindow::selectChip() {
    ChipRecord chosen;
    if (m_chipSelection->SelectChip(this, chosen)) applyChip(chosen);
}

// The windows say when they are shown (followWindow).
void MainWindow::showIdentifierWindow() { m_identifierWindow->showArea(); }

void MainWindow::showSignatureWindow() { m_signatureWindow->showArea(); }

void MainWindow::showDebugWindow() { m_debugWindow->ShowDebugWindow(); }

void MainWindow::askPassword() { setAccessLevel(m_passwordDialog->AskPassword()); }

void MainWindow::openSettings() {
    // Operator mode fixes the image the window holds when it is switched on.
    m_settingsDialog->setImageFile(toQString(m_currentFile));
    m_settingsDialog->ShowSettings();
}

void MainWindow::editChipDatabase() { m_chipEditor->ShowEditor(); }

// Made on first use, as the device test is rarely needed.
void MainWindow::testChannel() {
    if (stationHoldsDevices()) return;
    reopenPort();
    if (!m_channelTestDialog) m_channelTestDialog = new ChannelTestDialog(m_link, m_flags, m_messages, this);
    m_channelTestDialog->ShowTest();
}

void MainWindow::setAccessLevel(int level) {
    m_commands.applyAccessLevel(level);
    mirrorCommands();
}

bool MainWindow::admitsJob(const JobRequest& request) {
    const std::string_view refusal = JobRefusal(m_state.session.chip(), request);
    if (refusal.empty()) return true;
    m_messages.inform(Title::kMessage, refusal);
    return false;
}

void MainWindow::runDeviceCommand(const JobRequest& command) {
    // The station's tiles hold the programmers and the production records;
    // a lock is this process's, so it would not keep this window off them.
    if (stationHoldsDevices()) return;
    const JobRequest request = WithJobOptions(command, m_jobOptions);
    if (!admitsJob(request)) return;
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

void MainWindow::runJob(const JobRequest& request) {
    reopenPort();
    // The unit's line is its only record: a log that cannot take it stops
    // the job before the chip is touched, and one not written is said.
    const JobLog jobLog = OpenJobLog(m_jobOptions, request.kind);
    if (!jobLog.refusal.empty()) {
        m_messages.inform(Title::kMessage, jobLog.refusal);
        return;
    }
    if (!jobLog.warning.empty()) m_messages.inform(Title::kWarning, jobLog.warning);
    std::unique_ptr<ProductionBatch> batch;
    std::optional<std::uint64_t> serial;
    if (!numberUnit(request, batch, serial)) return;
    // Whether the job's end was recorded: a job refused or declined at its
    // start records none, and its number must still be given back.
    bool ended = false;
    JobEndRecord record;
    if (jobLog.log || serial) {
        // The words as they go to the chip, which may be more than the file.
        UnitSource source{m_port.port().toStdString(), toQString(m_currentFile),
                          jobLog.log ? programmedWordsSha256(m_state.session, areasProgrammedBy(request.kind))
                                     : std::string(),
                          ValueToHex(imageChecksum(m_state.session).value, 4), serial};
        // The log's line first, then the number's end: an end always has
        // its line, as on the command line.
        record = [this, &jobLog, &batch, &ended, kind = request.kind, source](const JobOutcome& outcome) {
            ended = true;
            std::string message;
            if (jobLog.log)
                message = LogProductionUnit(*jobLog.log, kind, outcome, outcome.stepSeconds, m_state.session.chip(),
                                            source);
            if (batch && message.empty()) message = SettleUnitNumber(batch->serials(), kind, outcome, source);
            return message;
        };
    }
    const JobOutcome outcome = m_jobDialog->runJob(request, std::move(record));
    if (batch && !ended) {
        const std::string message = SettleUnitNumber(batch->serials(), request.kind, outcome,
                                                     UnitSource{m_port.port().toStdString(), {}, {}, {}, serial});
        if (!message.empty()) m_messages.inform(Title::kError, message);
    }
    if (batch) showBatch(batch.get());
    showChecksum();
    if (request.kind == JobKind::kDetect) offerDetectedChip(outcome);
    // A close asked for during the job waited for the job to wind down.
    if (m_closeAfterJob) close();
}

bool MainWindow::numberUnit(const JobRequest& request, std::unique_ptr<ProductionBatch>& batch,
                            std::optional<std::uint64_t>& serial) {
    if (request.kind != JobKind::kProgramAll) return true;
    // The last unit's number is this window's own word, not the image's:
    // the next number takes its place.
    if (m_lastStamp && imageHoldsSerial(m_state.session, m_lastStamp->stamp, m_lastStamp->number))
        clearSerial(m_state.session, m_lastStamp->stamp);
    m_lastStamp.reset();
    OpenedBatch opened = openProductionBatch(ProductionSettingsStore(m_jobStore.iniPath()).production(),
                                             m_state.session, toQString(m_currentFile));
    if (!opened.refusal.empty()) {
        m_messages.inform(Title::kMessage, opened.refusal);
        return false;
    }
    if (!opened.warning.empty()) m_messages.inform(Title::kWarning, opened.warning);
    if (!opened.batch) {
        showBatch(nullptr);
        return true;
    }
    std::string error;
    serial = opened.batch->serials().take(m_port.port().toStdString(), error);
    if (!serial) {
        m_messages.inform(Title::kError, std::string("Номер изделия не получен: "_w) + cp1251::fromUtf8Lossy(error));
        return false;
    }
    if (!stampSerial(m_state.session, *opened.stamp, *serial)) {
        opened.batch->serials().failed(*serial, m_port.port().toStdString(), {}, error);
        m_messages.inform(Title::kError, "Номер изделия не удалось записать в образ."_w);
        return false;
    }
    m_lastStamp = StampedNumber{*opened.stamp, *serial};
    batch = std::move(opened.batch);
    return true;
}

void MainWindow::showBatch(const ProductionBatch* batch) {
    if (batch == nullptr) {
        m_batchPanel->hide();
        return;
    }
    std::string error;
    const std::optional<BatchTally> tally = batch->tally(error);
    const std::string name = cp1251::fromUtf8Lossy(batch->name());
    // The counts alone fit beside the other panels in the narrowest window;
    // the batch's name is in the tool tip.
    m_batchPanel->setText(tally ? w(std::string("Годных "_w) + std::to_string(tally->passed) +
                                    std::string(", брак "_w) + std::to_string(tally->failed) +
                                    std::string(", всего "_w) + std::to_string(tally->total()))
                                : w("Счет партии недоступен"_w));
    m_batchPanel->setToolTip(w(std::string("Партия "_w) + name) +
                             (tally ? QString() : QStringLiteral(": ") + QString::fromStdString(error)));
    m_batchPanel->show();
}

void MainWindow::detectChip() { runDeviceCommand(JobRequest{JobKind::kDetect, 0, {}}); }

void MainWindow::offerDetectedChip(const JobOutcome& outcome) {
    if (outcome.status != JobStatus::kDone || !outcome.deviceIdRead) return;
    const ChipRecord& current = m_state.session.chip();
    const std::optional<ChipFactsTable::Entry> offered =
        chipToOffer(current, m_state.session.factsTable().chipsNamedBy(*outcome.deviceIdRead, current.SignMask));
    if (!offered || !m_messages.confirm(Title::kMessage, switchQuestion(*outcome.deviceIdRead, *offered))) return;
    ChipRecord record;
    if (m_store.readChip(offered->group, offered->chip, record) == ChipStore::Outcome::kTrue) applyChip(record);
}

void MainWindow::applyChip(const ChipRecord& chip) {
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
    if (m_identifierWindow) m_identifierWindow->close();
    if (m_signatureWindow) m_signatureWindow->close();
    m_commands.applyChip(record);
    m_fileCommands.forgetFile();
    m_imageInDoubt = false;
    showCurrentFile();

    m_panels->fitChip(record);
    m_chipName->setText(ChipUsable(record) ? toQString(record.ChipName) : QString());
    // Each failing area or the grid says why; the others are set up all the same.
    showErrors();
    m_commandBar->nameFunctions(record);
    mirrorCommands();
}

bool MainWindow::openPort(int portNumber) {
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
void MainWindow::portLost(const QString& reason) {
    m_statusPanels[1]->setText(w("Канал связи: Нет"_w));
    if (m_debugWindow && m_flags.DebugLevel > 0)
        m_debugWindow->addLine(std::string("Связь с устройством потеряна, порт закрыт: "_w) + m_port.port().toStdString() +
                         " (" + fromQStringLossy(reason) + ").");
}

// Quietly: a device still missing shows in the job's report as a closed port.
// The port the operator chose stays the one meant, whether its device went
// away since or was not there when it was chosen (at start-up, or "Ok" in the
// settings).
void MainWindow::reopenPort() {
    QString error;
    if (!m_port.connected() && m_port.open(error)) m_statusPanels[1]->setText(w("Канал связи: "_w) + m_port.port());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shownOnce || !m_started) return;
    m_shownOnce = true;
    RestoreState(m_state, *this);
    showChecksum();
    m_panels->fitWidth(width());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A job holds the port and sleeps in its own waits below this call: it
    // ends as "Отмена" ends it, and the window closes once it has.
    if (m_jobDialog && m_jobDialog->running()) {
        m_closeAfterJob = true;
        m_jobDialog->abandon();
        event->ignore();
        return;
    }
    m_closeAfterJob = false;
    if (m_started && m_shownOnce) SaveState(m_state);
    for (QWidget* window : std::initializer_list<QWidget*>{m_identifierWindow, m_signatureWindow, m_debugWindow})
        if (window) window->hide();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    m_panels->fitWidth(width());
}

void MainWindow::openStation() {
    if (m_stationWindow) {
        m_stationWindow->raise();
        m_stationWindow->activateWindow();
        return;
    }
    openStationWindow(false);
}

void MainWindow::enterOperatorModeIfSet() {
    const StationSettings station = ProductionSettingsStore(m_jobStore.iniPath()).station();
    if (!station.operatorMode || !m_started) return;
    if (!station.image.isEmpty()) {
        const std::string path = fromQStringLossy(station.image);
        if (m_imageFiles.LoadHexImage(path).ok) {
            m_currentFile = path;
            showCurrentFile();
        }
    }
    m_panels->setConfigReadOnly(true);
    hide();
    openStationWindow(true);
}

void MainWindow::openStationWindow(bool operatorMode) {
    m_port.close();
    m_statusPanels[1]->setText(w("Канал связи: Нет"_w));
    StationWindow::Setup setup;
    setup.session = &m_state.session;
    setup.imageFile = toQString(m_currentFile);
    setup.jobOptions = m_jobOptions;
    setup.settingsIni = m_jobStore.iniPath();
    setup.portMap = m_port.map();
    setup.messages = &m_messages;
    setup.operatorMode = operatorMode;
    setup.levelOneGranted = [this] { return levelOneGranted(); };
    m_stationWindow = new StationWindow(std::move(setup));
    m_stationWindow->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_stationWindow, &StationWindow::closed, this, [this, operatorMode] {
        m_stationWindow = nullptr;
        if (!operatorMode) return;
        m_panels->setConfigReadOnly(false);
        show();
    });
    if (operatorMode) m_stationWindow->showMaximized();
    else m_stationWindow->show();
}

bool MainWindow::stationHoldsDevices() {
    if (!m_stationWindow) return false;
    m_messages.inform(Title::kMessage, "Программаторы заняты окном \"Производство\": закройте его, чтобы работать "
                                      "из главного окна."_w);
    return true;
}

bool MainWindow::levelOneGranted() {
    std::optional<std::string> entry;
    if (m_operatorModeEntry) {
        entry = m_operatorModeEntry();
    } else {
        bool ok = false;
        const QString typed = QInputDialog::getText(m_stationWindow, w("Пароль"_w),
                                                    w("Выход из режима оператора: пароль уровня 1"_w),
                                                    QLineEdit::Password, QString(), &ok);
        if (ok) entry = fromQStringLossy(typed);
    }
    if (!entry) return false;
    if (AccessLevelFor(*entry, m_passwordDialog->passwordStore().hashes()) >= 1) return true;
    m_messages.inform(Title::kError, "Неверный пароль."_w);
    return false;
}
