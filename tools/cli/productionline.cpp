#include "productionline.h"

#include <QJsonObject>
#include <cstdio>

#include "consoleoutput.h"
#include "devicerun.h"
#include "differencelist.h"
#include "production/productionunit.h"
#include "productionsetup.h"

ProductionLine::ProductionLine(ProductionSetup& setup, std::vector<JobRequest> program, std::string chipName)
    : m_setup(setup), m_program(std::move(program)), m_chipName(std::move(chipName)) {}

ExitCode ProductionLine::Tally::exitCode() const {
    if (cancelled) return ExitCode::kCancelled;
    if (stopped) return ExitCode::kBadInput;
    if (linkFailed) return ExitCode::kLinkFailure;
    return failed == 0 ? ExitCode::kDone : ExitCode::kChipFailed;
}

void ProductionLine::Tally::report(ConsoleOutput& output) const {
    output.text("Passed: " + std::to_string(passed) + ", failed: " + std::to_string(failed));
    output.set(QStringLiteral("chips"), units);
    output.set(QStringLiteral("tally"),
               QJsonObject{{QStringLiteral("passed"), passed}, {QStringLiteral("failed"), failed}});
}

bool ProductionLine::runUnit(DeviceRun& run, ChipSession& session, const std::string& port, int n,
                             ConsoleOutput& output, Tally& tally) {
    const UnitPlan plan{m_program, m_setup.stamp};
    const UnitRecords records{m_setup.serialNumbers(), m_setup.log.get(), port, m_chipName, m_setup.imageSha256};
    // The unit's number and log line are on the disk when this returns, so
    // whatever is said below has its record.
    const UnitResult result = ::runUnit(run, session, plan, records);
    if (!result.started) {
        // Nothing was sent to the chip: it is no unit of the line.
        output.error("chip " + std::to_string(n) + " not started: " + result.recordError +
                     "; the line stops here");
        tally.stopped = true;
        return false;
    }
    const ExitCode verdict = exitCodeOf(result.outcome.status);
    // A cancel ends the line: the chip in place is neither passed nor failed.
    if (verdict == ExitCode::kCancelled) {
        tally.cancelled = true;
        return false;
    }
    if (result.passed) ++tally.passed;
    else ++tally.failed;
    if (verdict == ExitCode::kLinkFailure) tally.linkFailed = true;
    if (result.outcome.status == JobStatus::kChipFailure && !result.outcome.differences.empty())
        showDifferences(result.outcome, output);

    const std::string serial = result.serial ? ", serial " + std::to_string(*result.serial) : std::string();
    output.text("chip " + std::to_string(n) + (result.passed ? ": pass" : ": FAIL") + serial);
    QJsonObject unit{{QStringLiteral("chip"), n}, {QStringLiteral("pass"), result.passed},
                     {QStringLiteral("seconds"), result.seconds}};
    if (result.serial) unit.insert(QStringLiteral("serial"), QString::number(*result.serial));
    if (verdict == ExitCode::kChipFailed) unit.insert(QStringLiteral("differences"), differencesJson(result.outcome));
    tally.units.append(unit);

    // A unit whose end is not on the disk must not be followed by more.
    if (result.recordError.empty()) return true;
    output.error(result.recordError + "; the line stops here");
    tally.stopped = true;
    return false;
}
