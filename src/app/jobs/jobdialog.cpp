#include "app/jobs/jobdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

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

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        CheckBoxes[i] = new QCheckBox(Panel1);
        CheckBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        CheckBoxes[i]->move(12, 8 + kBoxStep * static_cast<int>(i));
        CheckBoxes[i]->resize(kWidth - 30, 20);
    }
    connect(CheckBoxes[0], &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setFixedHeight(kReportHeight);
    RichEdit1->setFocusPolicy(Qt::ClickFocus);
    QFont regular = bold;
    regular.setBold(false);
    RichEdit1->setFont(regular);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(kButtonPanelHeight);
    Gauge1 = new PercentGauge(Panel2);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Button1 = new QPushButton(QStringLiteral("Ok"), Panel2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(toQString("Отмена"_w), Panel2);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // "Ok" hides once the job runs; "Отмена" stays where the mouse found it.
    QSizePolicy keepPlace = Button1->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Button1->setSizePolicy(keepPlace);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch();
    auto* bottom = new QVBoxLayout(Panel2);
    bottom->addWidget(Gauge1);
    bottom->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1, 1);
    layout->addWidget(RichEdit1);
    layout->addWidget(Panel2);
    setFixedSize(kWidth, kSingleHeight);

    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, [this] { AutoCloseFlag = true; });
}

JobOutcome JobDialog::runJob(const JobRequest& request) {
    JobRunner runner(m_env, *this, *this);
    return runner.runJob(request);
}

void JobDialog::Button1Click() { JobStartFlag = true; }

// The link's own flag ends a wait for the device at once; the job sees its
// own flag after the step.
void JobDialog::Button2Click() {
    JobCancelFlag = true;
    m_env.link.flags().LinkAbortFlag = 1;
}

template <class Done>
void JobDialog::waitUntil(Done done) {
    // Every flag is raised by an event (a click, a key, the timer), so the
    // loop sleeps until one comes instead of spinning.
    while (!done()) m_pump.waitForEvents();
}

bool JobDialog::waitForStartOrCancel() {
    JobStartFlag = false;
    JobCancelFlag = false;
    waitUntil([this] { return JobStartFlag || JobCancelFlag; });
    return !JobCancelFlag;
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
    for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = CheckBoxes[i]->isChecked();
    return marks;
}

void JobDialog::acknowledgeEnd(int autoCloseMs) {
    JobCancelFlag = false;
    if (autoCloseMs <= 0) {
        waitUntil([this] { return JobCancelFlag; });
        return;
    }
    AutoCloseFlag = false;
    Timer1.start(autoCloseMs);
    waitUntil([this] { return JobCancelFlag || AutoCloseFlag; });
    Timer1.stop();
}

void JobDialog::CheckBox1Click() {
    // A single-step job's box says what runs; it cannot be cleared.
    if (CheckBoxes[1]->isHidden()) CheckBoxes[0]->setChecked(true);
}

void JobDialog::ReportLine(std::string_view text, ReportColour colour) {
    RichEdit1->setFocus();
    RichEdit1->setTextColor(colour == ReportColour::kRed ? Qt::red : Qt::black);
    RichEdit1->append(toQString(text));
    RichEdit1->moveCursor(QTextCursor::End);
    RichEdit1->ensureCursorVisible();
}

void JobDialog::ReplaceReportLine(std::string_view text, ReportColour colour) {
    QTextDocument* doc = RichEdit1->document();
    if (!doc->isEmpty()) {
        QTextCursor cursor(doc->lastBlock());
        cursor.select(QTextCursor::BlockUnderCursor);
        cursor.removeSelectedText();
        // The first line has no break before it to take along.
        if (doc->blockCount() == 1 && doc->firstBlock().text().isEmpty()) RichEdit1->clear();
    }
    ReportLine(text, colour);
}

void JobDialog::setGauge(int minimum, int maximum, int progress) {
    Gauge1->setRange(minimum, std::max(minimum, maximum));
    Gauge1->setValue(std::clamp(progress, minimum, std::max(minimum, maximum)));
}

void JobDialog::openDialog(const JobDialogSetup& setup) {
    setFixedSize(kWidth, setup.userJob ? kUserJobHeight : kSingleHeight);
    for (std::size_t i = 0; i < CheckBoxes.size(); ++i) {
        const JobCheckBox& box = setup.boxes[i];
        CheckBoxes[i]->setText(toQString(box.caption));
        CheckBoxes[i]->setVisible(box.visible);
        CheckBoxes[i]->setEnabled(box.enabled);
        CheckBoxes[i]->setChecked(box.checked);
    }
    Button1->setText(setup.userJob ? toQString("Выполнить"_w) : QStringLiteral("Ok"));
    Button1->setVisible(true);
    Button1->setEnabled(true);
    RichEdit1->clear();
    QPalette palette = Panel1->palette();
    palette.setColor(QPalette::Window, QColor(setup.colour.r, setup.colour.g, setup.colour.b));
    Panel1->setPalette(palette);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    m_lock.lock();
    // Centred on the screen, above everything.
    show();
    raise();
    activateWindow();
}

void JobDialog::setStartButton(bool visible, bool enabled) {
    Button1->setVisible(visible);
    Button1->setEnabled(enabled);
}

void JobDialog::focusCancel() { Button2->setFocus(); }

void JobDialog::closeDialog() {
    hide();
    m_lock.unlock();
}

void JobDialog::closeEvent(QCloseEvent* event) {
    // The job closes the dialog; a close asked for by the window system
    // counts as "Отмена" so the job winds down through its own waits.
    if (isVisible()) {
        event->ignore();
        Button2Click();
        return;
    }
    event->accept();
}

void JobDialog::keyPressEvent(QKeyEvent* event) {
    // Escape would close a QDialog behind the job's back.
    if (event->key() == Qt::Key_Escape) {
        Button2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}
