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
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ops/calibrationkeeper.h"
#include "ops/factorybitskeeper.h"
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

// Makes the record of a job that ended (a production log's line), given
// what the job came to with its verdict line already in the report. Called
// before the verdict is shown, so that no operator sees a pass whose record
// a power cut could still take away. Returns the operator's text
// (Windows-1251) when the record could not be made, empty when it was.
using JobEndRecord = std::function<std::string(const JobOutcome&)>;

class JobRunner {
public:
    // All three outlive the runner.
    JobRunner(JobEnvironment& env, JobDisplay& display, OperatorTurns& turns);

    // Runs the whole job, from opening the display to closing it. A job the
    // current chip does not admit (JobRefusal) opens nothing and comes back
    // kRefused. record, when given, makes the job's record as its steps end.
    JobOutcome runJob(const JobRequest& request, JobEndRecord record = {});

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
    // The steps around list that keep the areas request names: each read
    // first, written back (from its own words, then into the image) after
    // the rest is programmed, and the whole chip verified.
    void keepAreas(std::vector<Step>& list, const JobRequest& request);
    std::vector<Step> userSteps(const OperatorTurns::Marks& marks);
    // The calibration word's steps around list, for steps that erase the
    // chip or program its program area, and the factory bits', for steps
    // that erase it or program its configuration (programsConfig).
    void keepCalibration(std::vector<Step>& list, bool erases, bool programs, bool programsConfig);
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
    // A job stopped short: its record, its last line, then the operator
    // sees the end and the display closes. The gauge stays where the job
    // stopped.
    void endStopped(std::string_view stoppedText);
    // A job done: its record, its last line and a full gauge, then the
    // operator sees the end (or the display closes by itself a second later
    // unless keepReport or the record failed) and the display closes.
    void endDone(bool keepReport);
    // Makes the job's record with verdict as the report's last line; a
    // record that failed says so in red. False when it failed.
    bool recordEnd(std::string_view verdict, ReportColour colour);

    JobEnvironment& m_env;
    JobDisplay& m_display;
    OperatorTurns& m_turns;
    KeptReport m_report;
    JobOutcome m_outcome;
    JobEndRecord m_record;
    bool m_protectionAllowed = false;
    std::optional<CalibrationKeeper> m_calibration;
    std::optional<FactoryBitsKeeper> m_factoryBits;
    // The words of the areas a programming job keeps, as the chip held them.
    std::map<std::uint32_t, std::uint16_t> m_keptData;
    std::map<std::uint32_t, std::uint16_t> m_keptId;
};
