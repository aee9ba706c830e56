#include "commandjobs.h"

#include <QString>

#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "differencelist.h"
#include "imagefileio.h"

ExitCode runCommandJobs(DeviceRun& run, ChipSession& session, const std::string& command, const CommandPlan& plan,
                        const std::string& readFile, ConsoleOutput& output) {
    const JobOutcome outcome = run.runJobs(plan.requests);
    if (outcome.deviceVersion && command == "version")
        output.set(QStringLiteral("version"), QString::fromStdString(*outcome.deviceVersion));
    if (command == "verify" && outcome.status == JobStatus::kChipFailure) showDifferences(outcome, output);
    if (outcome.wrongChip) output.set(QStringLiteral("wrongChip"), true);
    // A read the operator stopped half-way is no image of the chip.
    if (command == "read" && outcome.status == JobStatus::kDone) {
        if (auto failure = saveImageFile(session, readFile, output)) {
            output.error(failure->message);
            return failure->code;
        }
    }
    return exitCodeOf(outcome.status);
}
