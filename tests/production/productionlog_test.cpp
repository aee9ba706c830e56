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
                      {}, {}};
    describeFailure(outcome, record);
    return record;
}

TEST(ProductionLogTest, LinesAreCsvWithTheFailureQuoted) {
    EXPECT_EQ(productionLogHeader(), "utc_time,port,chip,image_sha256,serial,result,seconds,failing_step,report");
    EXPECT_EQ(productionLogLine(failedUnit()),
              "2026-12-16T10:00:00Z,COM2,PIC16/PIC16F877A," + std::string(64, 'a') +
                  ",1001,fail,3.46,Верификация,\"Error, at 000010 / say \"\"stop\"\"\"");
    UnitRecord passed{"t", "/dev/ttyUSB0", "c", "", std::nullopt, true, 0.5, {}, {}};
    describeFailure(JobOutcome{}, passed);
    EXPECT_EQ(productionLogLine(passed), "t,/dev/ttyUSB0,c,,,pass,0.50,,");
}

TEST(ProductionLogTest, HeaderOnlyWhenTheFileIsNew) {
    ScratchDir dir;
    const std::string path = dir.file("units.csv");
    ProductionLog log(path);
    std::string error;
    ASSERT_TRUE(log.append(failedUnit(), error)) << error;
    ASSERT_TRUE(log.append(failedUnit(), error)) << error;
    const std::string text = ScratchDir::read(path);
    const std::string line = productionLogLine(failedUnit()) + "\r\n";
    EXPECT_EQ(text, productionLogHeader() + "\r\n" + line + line);

    ProductionLog nowhere(dir.file("no/such/folder/units.csv"));
    EXPECT_FALSE(nowhere.append(failedUnit(), error));
    EXPECT_NE(error.find("cannot open the production log"), std::string::npos);
}

TEST(ProductionLogTest, TimestampIsUtcIso) {
    EXPECT_TRUE(std::regex_match(utcTimestamp(), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
}
}  // namespace
