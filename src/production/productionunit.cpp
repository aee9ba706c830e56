#include "production/productionunit.h"

#include <chrono>
#include <utility>

#include "production/programmedwords.h"
#include "production/serialsource.h"
#include "session/chipsession.h"
#include "session/imagechecksum.h"
#include "text/hextext.h"

namespace {
// Everything a unit needs written down before its chip is touched: room
// for its log line, and its number taken and stamped into the image.
// False with result.recordError set when the unit cannot start.
bool prepareUnit(ChipSession& session, const UnitPlan& plan, const UnitRecords& records, UnitResult& result) {
    if (records.log != nullptr && !records.log->reserveLine(result.recordError)) return false;
    if (records.numbers == nullptr || !plan.stamp) return true;
    result.serial = records.numbers->take(records.port, result.recordError);
    if (!result.serial) return false;
    if (stampSerial(session, *plan.stamp, *result.serial)) return true;
    result.recordError = "the serial number could not be written into the image";
    std::string ignored;
    records.numbers->failed(*result.serial, records.port, {}, ignored);
    result.serial.reset();
    return false;
}
}  // namespace

UnitResult runUnit(UnitJobs& jobs, ChipSession& session, const UnitPlan& plan, const UnitRecords& records) {
    const auto start = std::chrono::steady_clock::now();
    UnitResult result;
    if (!prepareUnit(session, plan, records, result)) {
        result.outcome.status = JobStatus::kRefused;
        return result;
    }
    result.started = true;
    // The words as they go to this unit's chip, its serial number in them;
    // digested and summed only for a log to record them.
    std::string wordsSha256;
    std::string checksum;
    if (records.log != nullptr) {
        ProgrammedAreas programmed;
        for (const JobRequest& request : plan.program) programmed |= areasProgrammedBy(request.kind);
        wordsSha256 = programmedWordsSha256(session, programmed);
        checksum = ValueToHex(imageChecksum(session).value, 4);
    }
    for (const JobRequest& request : plan.program) {
        result.outcome = jobs.run(request);
        if (result.outcome.status != JobStatus::kDone) break;
    }
    if (result.outcome.status == JobStatus::kDone) result.outcome = jobs.run({JobKind::kVerify, 0, {}});
    result.passed = result.outcome.status == JobStatus::kDone;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The log line first: the journal's end of a number then always has
    // its line, and a kill between the two leaves the number unexplained,
    // to be looked for, rather than explained with no record of the unit.
    const UnitRecord record = unitRecord(result, records.port, records.chip, records.imageSha256,
                                         std::move(wordsSha256), std::move(checksum));
    if (records.log != nullptr && !records.log->append(record, result.recordError)) return result;
    if (result.serial) {
        if (result.passed) records.numbers->passed(*result.serial, records.port, result.recordError);
        else
            records.numbers->failed(*result.serial, records.port, {record.failingStep, record.failureText},
                                    result.recordError);
    }
    return result;
}

bool putsUnitAtStake(JobKind kind, const JobOutcome& outcome) { return ProgramsChip(kind) && !outcome.report.empty(); }

UnitResult jobUnit(const JobOutcome& outcome, double seconds) {
    UnitResult unit;
    unit.outcome = outcome;
    unit.started = true;
    unit.passed = outcome.status == JobStatus::kDone;
    unit.seconds = seconds;
    return unit;
}

UnitRecord unitRecord(const UnitResult& result, std::string port, std::string chip, std::string imageSha256,
                      std::string wordsSha256, std::string checksum) {
    UnitRecord record;
    record.wordsSha256 = std::move(wordsSha256);
    record.checksum = std::move(checksum);
    record.utcTime = utcTimestamp();
    record.port = std::move(port);
    record.chip = std::move(chip);
    record.imageSha256 = std::move(imageSha256);
    record.serial = result.serial;
    record.passed = result.passed;
    record.seconds = result.seconds;
    describeFailure(result.outcome, record);
    return record;
}
