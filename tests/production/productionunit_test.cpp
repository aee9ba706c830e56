// A unit's records against the moments that matter: its number is taken
// (counter and journal on the disk) before the first job touches the chip,
// and how it ended is in the journal and the log when runUnit returns.

#include <gtest/gtest.h>

#include <functional>

#include "files/filesystem.h"
#include "production/productionunit.h"
#include "production/serialjournal.h"
#include "production/serialnumbers.h"
#include "scratchdir.h"
#include "session/chipsession.h"
#include "testchip.h"

namespace {
// Jobs that look at the files as the chip would be touched, then end as told.
class WatchedJobs final : public UnitJobs {
public:
    std::function<void(const JobRequest&)> atEachJob;
    JobStatus verifyStatus = JobStatus::kDone;

    JobOutcome run(const JobRequest& request) override {
        atEachJob(request);
        JobOutcome outcome;
        outcome.status = request.kind == JobKind::kVerify ? verifyStatus : JobStatus::kDone;
        return outcome;
    }
};

TEST(ProductionUnitTest, TheNumberIsTakenBeforeTheChipAndTheEndIsWrittenBeforeTheVerdict) {
    ScratchDir dir;
    const std::string counter = dir.file("serial.txt");
    std::string error;
    std::optional<SerialNumbers> numbers = SerialNumbers::fromFile(platformFileSystem(), counter, 500, 9999, error);
    ASSERT_TRUE(numbers) << error;
    std::unique_ptr<ProductionLog> log = ProductionLog::open(dir.file("units.csv"), error);
    ASSERT_TRUE(log) << error;
    ChipSession session;
    session.applyChip(midRangeChip(0x800, 0x100));
    const UnitPlan plan{{{JobKind::kProgramAll, 0, {}}}, SerialStamp{0x7F0, SerialFormat::kRetlw, 2}};
    const UnitRecords records{&*numbers, log.get(), "COM1", "PIC16/PIC16F877A", {}};

    for (const JobStatus verify : {JobStatus::kChipFailure, JobStatus::kDone}) {
        SCOPED_TRACE(static_cast<int>(verify));
        WatchedJobs jobs;
        jobs.verifyStatus = verify;
        int jobsRun = 0;
        jobs.atEachJob = [&](const JobRequest&) {
            ++jobsRun;
            // Were the program killed now, the number would be used up and
            // explained as cut off.
            EXPECT_EQ(ScratchDir::read(counter), "501\n");
            const SerialAccount account = accountSerials(ScratchDir::read(counter + ".journal"), 501);
            ASSERT_EQ(account.unexplained.size(), 1u);
            EXPECT_EQ(account.unexplained[0].serial, 500u);
        };
        const UnitResult result = runUnit(jobs, session, plan, records);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(jobsRun, 2);
        EXPECT_EQ(result.serial, 500u);
        EXPECT_EQ(result.passed, verify == JobStatus::kDone);
        EXPECT_EQ(result.recordError, "");
        const SerialAccount account = accountSerials(ScratchDir::read(counter + ".journal"), numbers->nextUnused());
        EXPECT_TRUE(account.unexplained.empty());
        const std::string text = ScratchDir::read(dir.file("units.csv"));
        EXPECT_NE(text.find(std::string(",500,") + (result.passed ? "pass" : "fail")), std::string::npos) << text;
    }
    EXPECT_EQ(session.area(ChipSession::kProg).image().data()[0x7F1], 0x34F4);  // 500 = 01F4h
}

TEST(ProductionUnitTest, AUnitWhoseNumberCannotBeTakenIsNotStarted) {
    SerialNumbers numbers(0xFF, 0xFF);
    ChipSession session;
    session.applyChip(midRangeChip(0x800, 0x100));
    WatchedJobs jobs;
    int jobsRun = 0;
    jobs.atEachJob = [&](const JobRequest&) { ++jobsRun; };
    const UnitPlan plan{{{JobKind::kProgramAll, 0, {}}}, SerialStamp{0x7F0, SerialFormat::kRetlw, 1}};
    const UnitRecords records{&numbers, nullptr, "COM1", "c", {}};
    EXPECT_TRUE(runUnit(jobs, session, plan, records).started);
    const UnitResult second = runUnit(jobs, session, plan, records);
    EXPECT_FALSE(second.started);
    EXPECT_EQ(second.serial, std::nullopt);
    EXPECT_NE(second.recordError.find("run out"), std::string::npos);
    EXPECT_EQ(jobsRun, 2);  // the first unit's program and verify alone
}
}  // namespace
