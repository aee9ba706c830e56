#pragma once
// The jobs the main window's device commands start (and the command-line
// tool runs alike): the single-step jobs, the firmware upgrade, the version
// query and the operator's own job of check-marked steps, each shown on a
// JobDisplay with its report and gauge, with the operator's turns taken by
// OperatorTurns. A job never shows a message box: every failure is a red
// report line, and the display stays until the operator has seen the end.
// runJob returns what the job came to, so that no front end has to read
// the report to know.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ops/calibrationkeeper.h"
#include "ops/jobdisplay.h"
#include "ops/jobenvironment.h"
#include "ops/joboutcome.h"
#include "ops/jobrequest.h"
#include "ops/operatorturns.h"

class DeviceSteps;

// How a single-step job looks and what it asks first.
struct JobLook {
    std::string title;  // Windows-1251, the caption of the first step box
    PanelColour colour;
    bool asksBeforeRead = false;  // AskBeforeRead, else AskBeforeProgram
};

// The look of every job; the user job's title is empty.
JobLook jobLook(const JobRequest& request);

class JobRunner {
public:
    // All three outlive the runner.
    JobRunner(JobEnvironment& env, JobDisplay& display, OperatorTurns& turns);

    // Runs the whole job, from opening the display to closing it. A job the
    // current chip does not admit (JobRefusal) opens nothing and comes back
    // kRefused.
    JobOutcome runJob(const JobRequest& request);

private:
    // The display's report, every line also kept for the outcome.
    class KeptReport final : public JobReport {
    public:
        explicit KeptReport(JobReport& shown) : m_shown(shown) {}
        void ReportLine(std::string_view text, ReportColour colour) override;
        void ReplaceReportLine(std::string_view text, ReportColour colour) override;
        std::vector<ReportEntry> lines;

    private:
        JobReport& m_shown;
    };

    using Step = std::function<std::uint8_t(DeviceSteps&)>;
    void runSingle(const JobRequest& request);
    void runUpgrade();
    void runUserJob();
    void runVersion();
    std::vector<Step> singleSteps(const JobRequest& request);
    std::vector<Step> userSteps(const OperatorTurns::Marks& marks);
    // The calibration word's steps around list, for steps that erase the
    // chip or program its program area.
    void keepCalibration(std::vector<Step>& list, bool erases, bool programs);
    // Whether a run that programs the configuration (programsConfig) may
    // go: the operator allows a protecting configuration once a job.
    bool protectionAllowed(bool programsConfig);
    // Steps may start: the start button goes, the cancel button takes the
    // focus, an earlier cancel is forgotten.
    void beginSteps(bool keepStartButton);
    // InitDevice, then the steps; false once a step failed or was cancelled.
    bool runSteps(DeviceSteps& steps, const std::vector<Step>& list);
    // The job's verdict once its steps stopped short, from the operator's
    // cancel or what the steps found.
    void noteStopped(const DeviceSteps& steps);
    // The last line of a job stopped short, red.
    void abortLine(std::string_view stoppedText);
    // A job stopped short: its last line, then the operator sees the end
    // and the display closes.
    void endStopped(std::string_view stoppedText);
    // A job done: its last line, then the operator sees the end (or the
    // display closes by itself a second later unless keepReport) and the
    // display closes.
    void endDone(bool keepReport);

    JobEnvironment& m_env;
    JobDisplay& m_display;
    OperatorTurns& m_turns;
    KeptReport m_report;
    JobOutcome m_outcome;
    bool m_protectionAllowed = false;
    std::optional<CalibrationKeeper> m_calibration;
};
