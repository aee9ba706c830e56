#include "app/jobs/productionlogging.h"

#include <filesystem>

#include "chipdb/chiprecord.h"
#include "production/productionlog.h"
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
    UnitRecord record;
    record.utcTime = utcTimestamp();
    record.port = source.port;
    record.chip = cp1251::toUtf8(chip.GroupName + "/" + chip.ChipName);
    if (!source.imageFile.isEmpty()) record.imageSha256 = fileSha256(source.imageFile);
    record.passed = outcome.status == JobStatus::kDone;
    record.seconds = seconds;
    describeFailure(outcome, record);

    ProductionLog log(std::filesystem::path(std::u8string(options.logFile.begin(), options.logFile.end())));
    std::string error;
    if (log.append(record, error)) return {};
    return std::string("Не удалось записать журнал производства: "_w) + cp1251::fromUtf8Lossy(error);
}
