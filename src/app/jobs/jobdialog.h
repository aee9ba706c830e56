#pragma once
// The job dialog: the job's name and check boxes on a coloured panel, the
// report, the gauge, "Ok"/"Выполнить" and "Отмена". Created once at
// start-up and hidden between jobs; runJob runs a whole job in it, the
// owner disabled meanwhile. The job logic is the core's JobRunner: this
// window shows the job (JobDisplay) and takes the operator's turns
// (OperatorTurns). Its buttons and its timer only raise the dialog's own
// flags; a turn sleeps in the event loop until the flag it waits for is up.

#include <QDialog>
#include <QTimer>
#include <array>

#include "app/windowing/ownerlock.h"
#include "ops/jobdisplay.h"
#include "ops/jobenvironment.h"
#include "ops/jobrunner.h"
#include "ops/joboutcome.h"
#include "ops/jobrequest.h"
#include "ops/operatorturns.h"
#include "qt/qteventpump.h"

class QCheckBox;
class QFrame;
class QProgressBar;
class QPushButton;
class QTextEdit;

class JobDialog : public QDialog, public JobDisplay, public OperatorTurns {
    Q_OBJECT

public:
    static constexpr int kSingleHeight = 190;
    static constexpr int kUserJobHeight = 315;

    // env outlives the dialog. The dialog is deleted with owner, and owner
    // takes no input while a job runs.
    JobDialog(JobEnvironment& env, QWidget* owner);

    // Runs the whole job in the dialog and returns what it came to; record,
    // when given, makes the job's record as its steps end (JobEndRecord).
    JobOutcome runJob(const JobRequest& request, JobEndRecord record = {});
    bool running() const { return m_running; }
    // The program is closing: the job running ends as "Отмена" ends it (the
    // device gets its stop), a question open over the dialog is answered
    // "Отмена", and nothing more of the job waits for the operator.
    void abandon();

    // JobDisplay.
    void ReportLine(std::string_view text, ReportColour colour) override;
    void ReplaceReportLine(std::string_view text, ReportColour colour) override;
    void setGauge(int minimum, int maximum, int progress) override;
    void openDialog(const JobDialogSetup& setup) override;
    void setStartButton(bool visible, bool enabled) override;
    void focusCancel() override;
    void closeDialog() override;

    // OperatorTurns: each waits for the buttons (and the timer) below.
    bool confirmStart() override;
    bool allowProtection(const std::vector<ProtectionChoice>& choices) override;
    bool allowCalibrationOverwrite(std::uint32_t address, std::uint16_t chipWord, std::uint16_t imageWord) override;
    std::optional<Marks> nextUserRun(const Marks& stored) override;
    void acknowledgeEnd(int autoCloseMs) override;
    bool cancelRequested() const override { return JobCancelFlag || m_abandoned; }
    void clearCancel() override { JobCancelFlag = false; }

    // The controls, named as the form names them.
    QFrame* stepsPanel = nullptr;
    std::array<QCheckBox*, JobDialogSetup::kBoxCount> stepBoxes{};
    QTextEdit* report = nullptr;
    QFrame* buttonPanel = nullptr;
    QProgressBar* gauge = nullptr;
    QPushButton* startButton = nullptr;  // "Ok" / "Выполнить"
    QPushButton* cancelButton = nullptr;  // "Отмена"

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A question before a job does what cannot be undone: true for "OK".
    bool confirmRisk(const std::string& text);
    void startClicked();
    void cancelClicked();
    void firstStepClicked();
    // Sleeps in the event loop until a click or the timer has raised the
    // flag that done looks at.
    template <class Done>
    void waitUntil(Done done);
    // Clears both button flags and waits for either; true for the start.
    bool waitForStartOrCancel();

    JobEnvironment& m_env;
    OwnerLock m_lock;
    QtEventPump m_pump;
    // Raises AutoCloseFlag when a successful job's report has been shown
    // long enough.
    QTimer m_autoCloseTimer;
    bool JobStartFlag = false;
    bool JobCancelFlag = false;
    bool AutoCloseFlag = false;
    bool m_running = false;
    bool m_abandoned = false;
};
