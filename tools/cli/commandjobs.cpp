#include "commandjobs.h"

#include <QString>
#include <QJsonArray>
#include <QStringList>

#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "differencelist.h"
#include "imagefileio.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
// The chips the device ID read names: every one where parts share an ID.
// An ID that names none is a failed detection: no chip answering, or one
// the database does not know.
ExitCode reportDetected(const ChipSession& session, const JobOutcome& outcome, ConsoleOutput& output) {
    if (!outcome.deviceIdRead) {
        output.error("detect: the device sent no device ID");
        return ExitCode::kChipFailed;
    }
    const QString id = QString::fromStdString(ValueToHex(*outcome.deviceIdRead, 4));
    output.set(QStringLiteral("deviceId"), id);
    const std::vector<ChipFactsTable::Entry> named = session.factsTable().chipsNamedBy(*outcome.deviceIdRead, session.chip().SignMask);
    QStringList chips;
    for (const ChipFactsTable::Entry& entry : named)
        chips << QString::fromStdString(cp1251::toUtf8(entry.group + "/" + entry.chip));
    output.set(QStringLiteral("chips"), QJsonArray::fromStringList(chips));
    if (chips.isEmpty()) {
        output.error(("device ID " + id + " names no chip of the database (an empty socket reads 0000 or 3FFF)")
                         .toStdString());
        return ExitCode::kChipFailed;
    }
    output.text(("device ID " + id + ": " + chips.join(QStringLiteral(", "))).toStdString());
    return ExitCode::kDone;
}
}  // namespace

ExitCode runCommandJobs(DeviceRun& run, ChipSession& session, const std::string& command, const CommandPlan& plan,
                        const std::string& readFile, ConsoleOutput& output) {
    const JobOutcome outcome = run.runJobs(plan.requests);
    if (outcome.deviceVersion && command == "version")
        output.set(QStringLiteral("version"), QString::fromStdString(*outcome.deviceVersion));
    if (command == "verify" && outcome.status == JobStatus::kChipFailure) showDifferences(outcome, output);
    if (outcome.wrongChip) output.set(QStringLiteral("wrongChip"), true);
    if (command == "detect" && outcome.status == JobStatus::kDone) return reportDetected(session, outcome, output);
    // A read the operator stopped half-way is no image of the chip.
    if (command == "read" && outcome.status == JobStatus::kDone) {
        if (auto failure = saveImageFile(session, readFile, output)) {
            output.error(failure->message);
            return failure->code;
        }
    }
    return exitCodeOf(outcome.status);
}
