#include "production/productionunit.h"

#include <chrono>

#include "production/serialnumbers.h"
#include "session/chipsession.h"

UnitResult runUnit(UnitJobs& jobs, ChipSession& session, const UnitPlan& plan, SerialNumbers* numbers) {
    const auto start = std::chrono::steady_clock::now();
    UnitResult result;
    const bool numbered = numbers != nullptr && plan.stamp.has_value();
    if (numbered) {
        result.serial = numbers->take();
        if (!result.serial) {
            result.outcome.status = JobStatus::kRefused;
            result.serialError = "the serial numbers have run out (the stamp's words hold no larger number)";
            return result;
        }
        if (!stampSerial(session, *plan.stamp, *result.serial)) {
            numbers->failed(*result.serial);
            result.outcome.status = JobStatus::kRefused;
            result.serialError = "the serial number could not be written into the image";
            return result;
        }
    }
    for (const JobRequest& request : plan.program) {
        result.outcome = jobs.run(request);
        if (result.outcome.status != JobStatus::kDone) break;
    }
    if (result.outcome.status == JobStatus::kDone) result.outcome = jobs.run({JobKind::kVerify, 0, {}});
    result.passed = result.outcome.status == JobStatus::kDone;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (numbered) {
        if (result.passed) numbers->passed(*result.serial, result.serialError);
        else numbers->failed(*result.serial);
    }
    return result;
}

UnitRecord unitRecord(const UnitResult& result, std::string port, std::string chip, std::string imageSha256) {
    UnitRecord record;
    record.utcTime = utcTimestamp();
    record.port = std::move(port);
    record.chip = std::move(chip);
    record.imageSha256 = std::move(imageSha256);
    record.serial = result.serial;
    record.passed = result.passed;
    record.seconds = result.seconds;
    describeFailure(result.outcome, record);
    if (!result.serialError.empty() && record.failureText.empty()) record.failureText = result.serialError;
    return record;
}
