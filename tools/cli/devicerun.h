#pragma once
// Everything a command's jobs need on one port, built once per run: the
// session's chip and image, the console display, the operator's turns
// from the command line, the port and its link. Several run side by side
// when a command names several ports, each in its own thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "consoledisplay.h"
#include "consolepump.h"
#include "consoleturns.h"
#include "deviceconnection.h"
#include "exitcode.h"
#include "ops/jobenvironment.h"
#include "production/productionunit.h"
#include "qt/calibrationbackupfile.h"
#include "session/staterecord.h"

class ChipSession;
class ConsoleOutput;
struct CliOptions;

class DeviceRun final : public UnitJobs {
public:
    // progressBar: draw the gauge on standard error (one port, a terminal).
    DeviceRun(ConsoleOutput& output, ChipSession& session, const CliOptions& options, bool progressBar);
    // A job the operator interrupted ends with its "stop" sent without
    // waiting; the device still owes that answer, and the next run, in
    // another process, would take it for the answer to its own first
    // request. It is waited out here while the port is still ours (a
    // second interrupt ends the program at once all the same).
    ~DeviceRun() override;
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;

    std::optional<CliFailure> open(const std::string& port);

    JobOutcome run(const JobRequest& request) override;
    // Runs the jobs one after another while they are done; the outcome of
    // the last one run.
    JobOutcome runJobs(const std::vector<JobRequest>& requests);

private:
    ConsoleOutput& m_output;
    ChipSession& m_session;
    ConsoleDisplay m_display;
    ConsoleTurns m_turns;
    ConsolePump m_events;
    OperatorSettings m_settings = OperatorSettings::defaults();
    DeviceConnection m_connection;
    CalibrationBackupFile m_calibrationBackup;
    std::unique_ptr<JobEnvironment> m_env;
};
