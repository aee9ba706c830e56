#include <gtest/gtest.h>

#include <regex>

#include "ops/joboutcome.h"
#include "production/productionlog.h"
#include "scratchdir.h"

namespace {
UnitRecord failedUnit() {
    JobOutcome outcome;
    outcome.status = JobStatus::kChipFailure;
    outcome.failingStep = "\xC2\xE5\xF0\xE8\xF4\xE8\xEA\xE0\xF6\xE8\xFF";  // "Верификация" in Windows-1251
    outcome.report = {{"Step one - ok", ReportColour::kBlack},
                      {"Error, at 000010", ReportColour::kRed},
                      {"say \"stop\"", ReportColour::kRed}};
    UnitRecord record{"2026-12-16T10:00:00Z", "COM2", "PIC16/PIC16F877A", std::string(64, 'a'), 1001, false, 3.456,
                      {}, {}, std::string(64, 'b'), "0FCF"};
    describeFailure(outcome, record);
    return record;
}

TEST(ProductionLogTest, LinesAreCsvWithTheFailureQuoted) {
    EXPECT_EQ(productionLogHeader(),
              "utc_time,port,chip,image_sha256,serial,result,seconds,failing_step,report,words_sha256,checksum");
    const std::string first = "2026-12-16T10:00:00Z,COM2,PIC16/PIC16F877A," + std::string(64, 'a') +
                              ",1001,fail,3.46,Верификация,\"Error, at 000010 / say \"\"stop\"\"\"";
    EXPECT_EQ(productionLogLine(failedUnit()), first + "," + std::string(64, 'b') + ",0FCF");
    EXPECT_EQ(productionLogLine(failedUnit(), LogColumns::kWords), first + "," + std::string(64, 'b'));
    EXPECT_EQ(productionLogLine(failedUnit(), LogColumns::kFirst), first);
    UnitRecord passed{"t", "/dev/ttyUSB0", "c", "", std::nullopt, true, 0.5, {}, {}, {}, {}};
    describeFailure(JobOutcome{}, passed);
    EXPECT_EQ(productionLogLine(passed), "t,/dev/ttyUSB0,c,,,pass,0.50,,,,");
}

TEST(ProductionLogTest, ALongFailureIsCutSoTheLineFitsItsRoom) {
    UnitRecord record = failedUnit();
    record.failureText = std::string(kLongestFailureText - 1, 'x') + "Ж";  // two bytes across the limit
    const std::string line = productionLogLine(record, LogColumns::kFirst);
    EXPECT_EQ(line.substr(line.size() - 6), "xxx\xE2\x80\xA6");
    EXPECT_LT(productionLogLine(record).size(), kLongestFailureText + 300);
}

TEST(ProductionLogTest, TheHeaderComesWithTheFile) {
    ScratchDir dir;
    const std::string path = dir.file("units.csv");
    std::string error;
    {
        std::unique_ptr<ProductionLog> log = ProductionLog::open(path, error);
        ASSERT_TRUE(log) << error;
        EXPECT_EQ(ScratchDir::read(path), productionLogHeader() + "\r\n");
        ASSERT_TRUE(log->reserveLine(error)) << error;
        ASSERT_TRUE(log->append(failedUnit(), error)) << error;
    }
    std::unique_ptr<ProductionLog> again = ProductionLog::open(path, error);
    ASSERT_TRUE(again) << error;
    ASSERT_TRUE(again->append(failedUnit(), error)) << error;
    const std::string line = productionLogLine(failedUnit()) + "\r\n";
    EXPECT_EQ(ScratchDir::read(path), productionLogHeader() + "\r\n" + line + line);

    // A log begun before the words' digest or the checksum was recorded
    // keeps its columns.
    for (const LogColumns columns : {LogColumns::kFirst, LogColumns::kWords}) {
        const std::string older = dir.file("older" + std::to_string(static_cast<int>(columns)) + ".csv");
        const std::string header = productionLogHeader(columns);
        ScratchDir::write(older, header + "\r\n");
        {
            std::unique_ptr<ProductionLog> log = ProductionLog::open(older, error);
            ASSERT_TRUE(log) << error;
            ASSERT_TRUE(log->append(failedUnit(), error)) << error;
        }
        EXPECT_EQ(ScratchDir::read(older), header + "\r\n" + productionLogLine(failedUnit(), columns) + "\r\n");
    }
    EXPECT_EQ(productionLogHeader(LogColumns::kFirst), kFirstLogHeader);

    EXPECT_FALSE(ProductionLog::open(dir.file("no/such/folder/units.csv"), error));
    EXPECT_NE(error.find("the production log " + dir.file("no/such/folder/units.csv") + " cannot be opened"),
              std::string::npos)
        << error;
}

TEST(ProductionLogTest, TimestampIsUtcIso) {
    EXPECT_TRUE(std::regex_match(utcTimestamp(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}
}  // namespace
