// What a production station counts (the shift, each programmer, each
// quarter hour), a counter file's batch as its journal tells it, and the
// questions a round asks before anything is sent.

#include <gtest/gtest.h>

#include "production/productionbatch.h"
#include "production/serialjournal.h"
#include "production/stationtally.h"
#include "production/unitquestions.h"
#include "session/chipsession.h"
#include "testchip.h"

namespace {
using Clock = StationTally::Clock;

Clock::time_point at(int hour, int minute, int second = 0) {
    return Clock::time_point(std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second));
}

TEST(StationTally, UnitsFallIntoQuartersOfTheClockWithTheEmptyOnesBetween) {
    StationTally tally;
    EXPECT_TRUE(tally.quarters().empty());
    const struct {
        const char* port;
        bool passed;
        Clock::time_point when;
    } units[] = {
        {"COM1", true, at(8, 0, 0)},   {"COM2", true, at(8, 14, 59)}, {"COM1", false, at(8, 15, 0)},
        {"COM2", true, at(8, 29, 30)}, {"COM1", true, at(9, 1)},      {"COM3", false, at(9, 14)},
    };
    for (const auto& u : units) tally.add(u.port, u.passed, u.when);

    EXPECT_EQ(tally.shift(), (UnitCount{4, 2}));
    EXPECT_EQ(tally.port("COM1"), (UnitCount{2, 1}));
    EXPECT_EQ(tally.port("COM2"), (UnitCount{2, 0}));
    EXPECT_EQ(tally.port("COM3"), (UnitCount{0, 1}));
    EXPECT_EQ(tally.port("COM4"), (UnitCount{}));
    const std::vector<StationTally::Quarter> expected = {
        {at(8, 0), {2, 0}}, {at(8, 15), {1, 1}}, {at(8, 30), {}}, {at(8, 45), {}}, {at(9, 0), {1, 1}},
    };
    EXPECT_EQ(tally.quarters(), expected);
}

TEST(StationTally, YieldIsPassedOverAllAndNothingBeforeTheFirstUnit) {
    EXPECT_EQ(UnitCount{}.yield(), 0.0);
    EXPECT_EQ((UnitCount{3, 1}).yield(), 0.75);
    EXPECT_EQ((UnitCount{0, 2}).yield(), 0.0);
}

TEST(CounterFileBatch, ItsUnitsAreTheEndsItsJournalTells) {
    std::string journal = serialJournalHeader() + "\r\n";
    const struct {
        SerialEvent event;
        std::uint64_t serial;
    } lines[] = {{SerialEvent::kOpened, 100}, {SerialEvent::kTaken, 100}, {SerialEvent::kPassed, 100},
                 {SerialEvent::kTaken, 101},  {SerialEvent::kFailed, 101}, {SerialEvent::kTaken, 101},
                 {SerialEvent::kPassed, 101}, {SerialEvent::kTaken, 102}};
    for (const auto& l : lines)
        journal += serialJournalLine("2026-12-17T08:00:00Z", l.event, l.serial, "COM1") + "\r\n";
    EXPECT_EQ(tallyJournal(journal), (BatchTally{2, 1}));
    // A torn last line counts for nothing.
    EXPECT_EQ(tallyJournal(journal + "2026-12-17T08:00:01Z,pas"), (BatchTally{2, 1}));
    EXPECT_EQ(tallyJournal(""), (BatchTally{}));
}

TEST(UnitQuestions, TheImagesWordOverTheCalibrationWordIsAskedOnlyWhenThereIsOne) {
    ChipRecord chip = midRangeChip(0x400, 0x80);
    chip.GroupName = "PIC12";
    chip.ChipName = "PIC12F675";
    ChipFactsTable facts;
    ChipFacts calibrated;
    calibrated.calibrationWord = 0x3FF;
    facts.add({"PIC12", "PIC12F675", calibrated});
    ChipSession session;
    session.setFactsTable(facts);
    ASSERT_TRUE(session.applyChip(chip).empty());
    const std::vector<JobRequest> all{{JobKind::kProgramAll, 0, {}}};
    const std::vector<JobRequest> data{{JobKind::kProgramData, 0, {}}};

    EXPECT_FALSE(unitQuestions(session, all).calibration);  // blank: the chip's own goes in
    ASSERT_TRUE(session.placeData("0003FF3480").placed);
    const UnitQuestions asked = unitQuestions(session, all);
    ASSERT_TRUE(asked.calibration);
    EXPECT_EQ(asked.calibration->address, 0x3FFu);
    EXPECT_EQ(asked.calibration->imageWord, 0x3480u);
    EXPECT_FALSE(unitQuestions(session, data).calibration);  // the program area is not written
    EXPECT_TRUE(asked.protection.empty());
}
}  // namespace
