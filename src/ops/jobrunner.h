#pragma once
// The jobs the main window's device commands start (and the command-line
// tool runs alike): the single-step jobs, the firmware upgrade and the
// operator's own job of check-marked steps, each in the job dialog with its
// report, gauge and buttons. A job never shows a message box: every failure
// is a red report line, and the dialog waits for "Отмена".

#include <functional>
#include <string>
#include <vector>

#include "ops/jobenvironment.h"
#include "ops/jobrequest.h"

class DeviceSteps;

// How a single-step job looks and what it asks first.
struct JobLook {
    std::string title;  // Windows-1251, the caption of CheckBox1
    PanelColour colour;
    bool asksBeforeRead = false;  // AskBeforeRead, else AskBeforeProgram
};

// The look of every job; the user job's title is empty.
JobLook jobLook(const JobRequest& request);

class JobRunner {
public:
    JobRunner(JobEnvironment& env, JobDialog& dialog);

    // Runs the whole job, from opening the dialog to closing it.
    void runJob(const JobRequest& request);

private:
    using Step = std::function<std::uint8_t(DeviceSteps&)>;
    void runSingle(const JobRequest& request);
    void runUpgrade();
    void runUserJob();
    std::vector<Step> singleSteps(const JobRequest& request) const;
    // InitDevice, then the steps; false once a step failed or was cancelled.
    bool runSteps(DeviceSteps& steps, const std::vector<Step>& list);
    void abortLine(std::string_view stoppedText);
    void waitFor(const std::function<bool()>& done);
    void waitForStartOrCancel();
    void waitForCancel();

    JobEnvironment& m_env;
    JobDialog& m_dialog;
};
