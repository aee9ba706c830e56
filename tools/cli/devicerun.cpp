#include "devicerun.h"

#include <QJsonObject>

#include "clioptions.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "interrupts.h"
#include "ops/jobrunner.h"
#include "ops/opstexts.h"
#include "text/hextext.h"

DeviceRun::DeviceRun(ConsoleOutput& output, ChipSession& session, const CliOptions& options, bool progressBar)
    : m_output(output),
      m_session(session),
      m_display(output, progressBar),
      m_turns(options.allowProtect, options.overwriteCalibration) {
    // Nobody to ask, and no report to read on a screen: the window's
    // settings without questions and without the report kept open.
    m_settings.AskBeforeRead = 0;
    m_settings.AskBeforeProgram = 0;
    m_settings.ShowReport = 0;
}

DeviceRun::~DeviceRun() {
    if (m_env == nullptr || interrupts::received() == 0 || m_connection.link().owedAnswers() == 0) return;
    bool aborted = false;
    m_connection.link().Resynchronise(aborted);
}

std::optional<CliFailure> DeviceRun::open(const std::string& port) {
    if (auto failure = m_connection.open(port, m_events)) return failure;
    m_events.watch(&m_connection.link().flags());
    m_env = std::make_unique<JobEnvironment>(
        JobEnvironment{m_session, m_settings, m_connection.link(), &m_calibrationBackup});
    return std::nullopt;
}

JobOutcome DeviceRun::run(const JobRequest& request) {
    JobRunner runner(*m_env, m_display, m_turns);
    JobOutcome outcome = runner.runJob(request);
    // The command checked the chip's type already; should the runner
    // still refuse, its text is all there is to show.
    if (outcome.status == JobStatus::kRefused)
        m_output.error(ConsoleMessages::oneLine(outcome.refusal) +
                       (outcome.refusal == opstext::kCalibrationNotAllowed
                            ? " (--overwrite-calibration lets the image's word replace it)"
                            : ""));
    if (outcome.calibrationWord)
        m_output.set(QStringLiteral("calibration"),
                     QJsonObject{{QStringLiteral("address"),
                                  QString::fromStdString(ValueToHex(outcome.calibrationAddress, 6))},
                                 {QStringLiteral("word"), QString::fromStdString(ValueToHex(*outcome.calibrationWord, 4))}});
    return outcome;
}

JobOutcome DeviceRun::runJobs(const std::vector<JobRequest>& requests) {
    JobOutcome outcome;
    for (const JobRequest& request : requests) {
        outcome = run(request);
        if (outcome.status != JobStatus::kDone) break;
    }
    return outcome;
}
