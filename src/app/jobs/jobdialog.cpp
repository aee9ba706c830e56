#include "app/jobs/jobdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/jobs/percentgauge.h"
#include "app/messages/messagebox.h"
#include "link/devicelink.h"
#include "ops/jobrunner.h"
#include "ops/opstexts.h"
#include "qt/qtext.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

namespace {
// The check boxes stand one under the other, this far apart.
constexpr int kBoxStep = 24;
constexpr int kReportHeight = 61;
constexpr int kButtonPanelHeight = 69;
constexpr int kWidth = 420;
}  // namespace

JobDialog::JobDialog(JobEnvironment& env, QWidget* owner)
    // No Qt parent: disabling the owner would disable its child windows too,
    // this dialog's "Отмена" included. It stays on top instead.
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_env(env),
      m_lock(this, owner) {
    setObjectName(QStringLiteral("JobDialog"));
    setWindowTitle(QStringLiteral(" "));
    // The desktop's sans font at the size the operators know, bold.
    QFont bold = font();
    bold.setPointSize(8);
    bold.setBold(true);
    setFont(bold);

    stepsPanel = new QFrame(this);
    stepsPanel->setObjectName(QStringLiteral("stepsPanel"));
    stepsPanel->setFrameShape(QFrame::Panel);
    stepsPanel->setFrameShadow(QFrame::Sunken);
    stepsPanel->setAutoFillBackground(true);
    for (std::size_t i = 0; i < stepBoxes.size(); ++i) {
        stepBoxes[i] = new QCheckBox(stepsPanel);
        stepBoxes[i]->setObjectName(QStringLiteral("stepBox%1").arg(i + 1));
        stepBoxes[i]->move(12, 8 + kBoxStep * static_cast<int>(i));
        stepBoxes[i]->resize(kWidth - 30, 20);
    }
    connect(stepBoxes[0], &QCheckBox::clicked, this, [this] { firstStepClicked(); });

    report = new QTextEdit(this);
    report->setObjectName(QStringLiteral("report"));
    report->setReadOnly(true);
    report->setFixedHeight(kReportHeight);
    report->setFocusPolicy(Qt::ClickFocus);
    QFont regular = bold;
    regular.setBold(false);
    report->setFont(regular);

    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("buttonPanel"));
    buttonPanel->setFixedHeight(kButtonPanelHeight);
    gauge = new PercentGauge(buttonPanel);
    gauge->setObjectName(QStringLiteral("gauge"));
    startButton = new QPushButton(QStringLiteral("Ok"), buttonPanel);
    startButton->setObjectName(QStringLiteral("startButton"));
    cancelButton = new QPushButton(toQString("Отмена"_w), buttonPanel);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(startButton, &QPushButton::clicked, this, [this] { startClicked(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClicked(); });
    // "Ok" hides once the job runs; "Отмена" stays where the mouse found it.
    QSizePolicy keepPlace = startButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    startButton->setSizePolicy(keepPlace);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    auto* bottom = new QVBoxLayout(buttonPanel);
    bottom->addWidget(gauge);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stepsPanel, 1);
    layout->addWidget(report);
    layout->addWidget(buttonPanel);
    setFixedSize(kWidth, kSingleHeight);

    m_autoCloseTimer.setSingleShot(true);
    connect(&m_autoCloseTimer, &QTimer::timeout, this, [this] { AutoCloseFlag = true; });
}

JobOutcome JobDialog::runJob(const JobRequest& request, JobEndRecord record) {
    m_abandoned = false;
    m_running = true;
    JobRunner runner(m_env, *this, *this);
    JobOutcome outcome = runner.runJob(request, std::move(record));
    m_running = false;
    return outcome;
}

void JobDialog::abandon() {
    if (!m_running) return;
    m_abandoned = true;
    cancelClicked();
    if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        question != nullptr && question->parentWidget() == this)
        question->reject();
}

void JobDialog::startClicked() { JobStartFlag = true; }

// The link's own flag ends a wait for the device at once; the job sees its
// own flag after the step.
void JobDialog::cancelClicked() {
    JobCancelFlag = true;
    m_env.link.flags().LinkAbortFlag = 1;
}

template <class Done>
void JobDialog::waitUntil(Done done) {
    // Every flag is raised by an event (a click, a key, the timer), so the
    // loop sleeps until one comes instead of spinning. An abandoned job
    // waits for no one.
    while (!done() && !m_abandoned) m_pump.waitForEvents();
}

bool JobDialog::waitForStartOrCancel() {
    JobStartFlag = false;
    JobCancelFlag = false;
    waitUntil([this] { return JobStartFlag || JobCancelFlag; });
    return !cancelRequested();
}

bool JobDialog::confirmStart() { return waitForStartOrCancel(); }

// Over this dialog, with "Cancel" the default: a stray Enter must not lock
// a chip or lose its calibration.
bool JobDialog::confirmRisk(const std::string& text) {
    return execMessageBoxOver(this, QMessageBox::Warning,
                              toQString(OperatorMessages::titleText(OperatorMessages::Title::kWarning)),
                              toQMessage(text), QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok;
}

bool JobDialog::allowProtection(const std::vector<ProtectionChoice>& choices) {
    return confirmRisk(std::string(opstext::kProtectionQuestion) + ProtectionList(choices) +
                       std::string(opstext::kProtectionConsequence));
}

bool JobDialog::allowCalibrationOverwrite(std::uint32_t address, std::uint16_t chipWord, std::uint16_t imageWord) {
    return confirmRisk(std::string(opstext::kCalibrationQuestion) + ValueToHex(imageWord, 4) +
                       std::string(opstext::kCalibrationQuestionChip) + ValueToHex(chipWord, 4) + " (" +
                       ValueToHex(address, 6) + std::string(opstext::kCalibrationQuestionEnd));
}

// The boxes were filled with stored when the dialog opened; the operator's
// marks since then are the boxes' own.
std::optional<OperatorTurns::Marks> JobDialog::nextUserRun(const Marks&) {
    if (!waitForStartOrCancel()) return std::nullopt;
    Marks marks{};
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = stepBoxes[i]->isChecked();
    return marks;
}

void JobDialog::acknowledgeEnd(int autoCloseMs) {
    JobCancelFlag = false;
    if (autoCloseMs <= 0) {
        waitUntil([this] { return JobCancelFlag; });
        return;
    }
    AutoCloseFlag = false;
    m_autoCloseTimer.start(autoCloseMs);
    waitUntil([this] { return JobCancelFlag || AutoCloseFlag; });
    m_autoCloseTimer.stop();
}

void JobDialog::firstStepClicked() {
    // A single-step job's box says what runs; it cannot be cleared.
    if (stepBoxes[1]->isHidden()) stepBoxes[0]->setChecked(true);
}

void JobDialog::ReportLine(std::string_view text, ReportColour colour) {
    report->setFocus();
    report->setTextColor(colour == ReportColour::kRed ? Qt::red : Qt::black);
    report->append(toQString(text));
    report->moveCursor(QTextCursor::End);
    report->ensureCursorVisible();
}

void JobDialog::ReplaceReportLine(std::string_view text, ReportColour colour) {
    QTextDocument* doc = report->document();
    if (!doc->isEmpty()) {
        QTextCursor cursor(doc->lastBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        // The first line has no break before it to take along.
        if (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty()) report->clear();
    }
    ReportLine(text, colour);
}

void JobDialog::setGauge(int minimum, int maximum, int progress) {
    gauge->setRange(minimum, std::max(minimum, maximum));
    gauge->setValue(std::clamp(progress, minimum, std::max(minimum, maximum)));
}

void JobDialog::openDialog(const JobDialogSetup& setup) {
    setFixedSize(kWidth, setup.userJob ? kUserJobHeight : kSingleHeight);
    for (std::size_t i = 0; i < stepBoxes.size(); ++i) {
        const JobCheckBox& box = setup.boxes[i];
        stepBoxes[i]->setText(toQString(box.caption));
        stepBoxes[i]->setVisible(box.visible);
        stepBoxes[i]->setEnabled(box.enabled);
        stepBoxes[i]->setChecked(box.checked);
    }
    startButton->setText(setup.userJob ? toQString("Выполнить"_w) : QStringLiteral("Ok"));
    startButton->setVisible(true);
    startButton->setEnabled(true);
    report->clear();
    QPalette palette = stepsPanel->palette();
    palette.setColor(QPalette::Window, QColor(setup.colour.r, setup.colour.g, setup.colour.b));
    stepsPanel->setPalette(palette);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    m_lock.lock();
    // Centred on the screen, above everything.
    show();
    raise();
    activateWindow();
}

void JobDialog::setStartButton(bool visible, bool enabled) {
    startButton->setVisible(visible);
    startButton->setEnabled(enabled);
}

void JobDialog::focusCancel() { cancelButton->setFocus(); }

void JobDialog::closeDialog() {
    hide();
    m_lock.unlock();
}

void JobDialog::closeEvent(QCloseEvent* event) {
    // The job closes the dialog; a close asked for by the window system
    // counts as "Отмена" so the job winds down through its own waits.
    if (isVisible()) {
        event->ignore();
        cancelClicked();
        return;
    }
    event->accept();
}

void JobDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would close a QDialog behind the job's back.
    if (event->key() == Qt::Key_Escape) {
        cancelClicked();
        return;
    }
    QDialog::keyPressEvent(event);
}
