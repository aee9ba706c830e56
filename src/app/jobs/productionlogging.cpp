#include "app/jobs/productionlogging.h"

#include <filesystem>

#include "chipdb/chiprecord.h"
#include "production/productionlog.h"
#include "production/productionunit.h"
#include "qt/filedigest.h"
#include "text/cp1251.h"

bool IsUnitJob(JobKind kind, const JobOutcome& outcome) {
    // Every step a job runs begins with its report line, and a refusal at
    // the start or a start the operator declined writes none.
    return ProgramsChip(kind) && !outcome.report.empty();
}

std::string LogProductionUnit(const JobOptions& options, JobKind kind, const JobOutcome& outcome, double seconds,
                              const ChipRecord& chip, const UnitSource& source) {
    if (options.logFile.empty() || !IsUnitJob(kind, outcome)) return {};
    UnitResult unit;
    unit.outcome = outcome;
    unit.passed = outcome.status == JobStatus::kDone;
    unit.seconds = seconds;
    const UnitRecord record =
        unitRecord(unit, source.port, cp1251::toUtf8(chip.GroupName + "/" + chip.ChipName),
                   source.imageFile.isEmpty() ? std::string() : fileSha256(source.imageFile));

    ProductionLog log(std::filesystem::path(std::u8string(options.logFile.begin(), options.logFile.end())));
    std::string error;
    if (log.append(record, error)) return {};
    return std::string("Не удалось записать журнал производства: "_w) + cp1251::fromUtf8Lossy(error);
}
