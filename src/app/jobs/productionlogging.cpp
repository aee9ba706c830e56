#include "app/jobs/productionlogging.h"

#include <filesystem>

#include "chipdb/chiprecord.h"
#include "files/recordfile.h"
#include "production/productionunit.h"
#include "production/serialsource.h"
#include "qt/filedigest.h"
#include "text/cp1251.h"

namespace {
std::string unwritableText(const std::string& error) {
    return std::string("Не удалось записать журнал производства: "_w) + cp1251::fromUtf8Lossy(error);
}
}  // namespace

JobLog OpenJobLog(const JobOptions& options, JobKind kind) {
    JobLog opened;
    if (options.logFile.empty() || !ProgramsChip(kind)) return opened;
    std::string error;
    opened.log = ProductionLog::open(std::filesystem::path(std::u8string(options.logFile.begin(), options.logFile.end())),
                                     error);
    if (!opened.log) {
        opened.refusal = std::string("В выполнении отказано."_w) + "\r" + unwritableText(error);
        return opened;
    }
    if (!opened.log->mendedFragment().empty())
        opened.warning = std::string("Последняя строка журнала производства была оборвана (сбой или переполнение диска); "
                                     "она перенесена в файл "_w) +
                         cp1251::fromUtf8Lossy(tornLinesPath(opened.log->path()).string()) + ".";
    return opened;
}

std::string LogProductionUnit(ProductionLog& log, JobKind kind, const JobOutcome& outcome, double seconds,
                              const ChipRecord& chip, const UnitSource& source) {
    if (!putsUnitAtStake(kind, outcome)) return {};
    UnitResult unit = jobUnit(outcome, seconds);
    unit.serial = source.serial;
    const UnitRecord record =
        unitRecord(unit, source.port, cp1251::toUtf8(chip.qualifiedName()),
                   source.imageFile.isEmpty() ? std::string() : fileSha256(source.imageFile), source.wordsSha256,
                   source.checksum);
    std::string error;
    if (log.append(record, error)) return {};
    return unwritableText(error);
}

std::string SettleUnitNumber(SerialSource& serials, JobKind kind, const JobOutcome& outcome, const UnitSource& source) {
    if (!source.serial) return {};
    std::string error;
    bool recorded = false;
    if (outcome.status == JobStatus::kDone) {
        recorded = serials.passed(*source.serial, source.port, error);
    } else {
        UnitRecord failure;
        if (putsUnitAtStake(kind, outcome)) describeFailure(outcome, failure);
        recorded = serials.failed(*source.serial, source.port, {failure.failingStep, failure.failureText}, error);
    }
    if (recorded) return {};
    return std::string("Не записано, чем кончилось изделие с номером "_w) + std::to_string(*source.serial) + ": " +
           cp1251::fromUtf8Lossy(error);
}
