// A batch's numbers as stations take them at once: never one number twice,
// a failed number back to the next unit or never, a reserved one never by
// itself, and a unit's end recorded once though its answer was lost.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "floor/floorserials.h"
#include "floor/floorstore.h"
#include "floor/pgconnection.h"
#include "floordatabase.h"

namespace {
struct Floor {
    FloorDatabase database;
    std::unique_ptr<FloorStore> store;
    FloorBatch batch;

    // A batch "B" of first..last, or nothing when no server runs.
    bool make(std::uint64_t first, std::uint64_t last, FailedNumbers failed) {
        if (!database.available()) return false;
        std::string error;
        store = FloorStore::initialize(database.connection(), error);
        EXPECT_TRUE(store) << error;
        FloorBatch made;
        made.name = "B";
        made.chip = "PIC12/PIC12F675";
        made.imageSha256 = std::string(64, '0');
        made.first = first;
        made.last = last;
        made.failed = failed;
        EXPECT_TRUE(store->createBatch(made, error)) << error;
        batch = *store->batch("B", error);
        return true;
    }
    std::unique_ptr<SerialSource> station(const std::string& name) {
        std::string error;
        std::unique_ptr<SerialSource> numbers = store->serials(batch, name, error);
        EXPECT_TRUE(numbers) << error;
        return numbers;
    }
};
}  // namespace

TEST(FloorSerialsTest, StationsTakingAtOnceNeverShareANumber) {
    Floor floor;
    if (!floor.make(1, 400, FailedNumbers::kReuse)) GTEST_SKIP() << "no PostgreSQL test cluster";
    std::mutex mutex;
    std::multiset<std::uint64_t> passed;
    std::vector<std::thread> stations;
    for (int s = 0; s < 8; ++s) {
        stations.emplace_back([&, s] {
            std::unique_ptr<SerialSource> numbers = floor.station("host-" + std::to_string(s));
            std::string error;
            // Every third unit fails, so failed numbers are taken again
            // while other stations take new ones.
            for (int unit = 0; unit < 30; ++unit) {
                const std::optional<std::uint64_t> number = numbers->take("COM1", error);
                ASSERT_TRUE(number) << error;
                if (unit % 3 == 2) {
                    ASSERT_TRUE(numbers->failed(*number, "COM1", {"Программирование", ""}, error)) << error;
                } else {
                    ASSERT_TRUE(numbers->passed(*number, "COM1", error)) << error;
                    const std::lock_guard lock(mutex);
                    passed.insert(*number);
                }
            }
        });
    }
    for (std::thread& station : stations) station.join();
    EXPECT_EQ(passed.size(), 160u);
    EXPECT_EQ(std::set<std::uint64_t>(passed.begin(), passed.end()).size(), passed.size());
    std::string error;
    const std::optional<FloorReport> report = floor.store->report("B", error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->passedNumbers, 160u);
    EXPECT_EQ(report->unitsFailed(), 80u);
    EXPECT_EQ(report->passedNumbers + report->open.size(), report->handedOut);
    // Reused, the failed numbers leave no more gaps than units failing last.
    EXPECT_LE(report->open.size(), 8u);
}

TEST(FloorSerialsTest, WhatBecomesOfANumberThatDidNotPass) {
    struct Case {
        FailedNumbers policy;
        bool cutOff;  // the unit never ended: killed, or the floor lost
        std::uint64_t nextTaken;
    };
    const Case cases[] = {
        {FailedNumbers::kReuse, false, 10},
        {FailedNumbers::kVoid, false, 11},
        {FailedNumbers::kReuse, true, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.policy) * 2 + c.cutOff);
        Floor floor;
        if (!floor.make(10, 11, c.policy)) GTEST_SKIP() << "no PostgreSQL test cluster";
        std::unique_ptr<SerialSource> numbers = floor.station("host-a");
        std::string error;
        ASSERT_EQ(numbers->take("COM1", error), 10u) << error;
        if (!c.cutOff) {
            ASSERT_TRUE(numbers->failed(10, "COM1", {}, error)) << error;
        }
        EXPECT_EQ(floor.station("host-b")->take("COM2", error), c.nextTaken) << error;
        // The batch runs out with a clear word.
        std::unique_ptr<SerialSource> last = floor.station("host-c");
        while (last->take("COM1", error)) {}
        EXPECT_NE(error.find("no number left (its last is 11)"), std::string::npos) << error;
    }
}

TEST(FloorSerialsTest, AnEndWhoseAnswerWasLostIsRecordedOnce) {
    Floor floor;
    if (!floor.make(1, 10, FailedNumbers::kReuse)) GTEST_SKIP() << "no PostgreSQL test cluster";
    std::unique_ptr<SerialSource> numbers = floor.station("host-a");
    std::string error;
    ASSERT_EQ(numbers->take("COM1", error), 1u) << error;
    // The server drops the station's connection while its chip is programmed.
    ASSERT_TRUE(floor.database.admin().run(
        "SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = current_database() "
        "AND pid <> pg_backend_pid()",
        {}, error))
        << error;
    error.clear();
    EXPECT_TRUE(numbers->passed(1, "COM1", error)) << error;
    EXPECT_EQ(error, "");  // the line goes on
    // Ended once, then asked again as after a lost answer: still once.
    EXPECT_TRUE(numbers->passed(1, "COM1", error)) << error;
    const std::optional<PgRows> events = floor.database.admin().run(
        "SELECT count(*) FROM floor_units WHERE number = 1 AND event = 'passed'", {}, error);
    ASSERT_TRUE(events) << error;
    EXPECT_EQ(events->number(0, 0), 1);
    // A number some other run holds is not this run's to end.
    std::unique_ptr<SerialSource> other = floor.station("host-b");
    ASSERT_EQ(other->take("COM1", error), 2u) << error;
    EXPECT_FALSE(numbers->passed(2, "COM1", error));
    EXPECT_NE(error.find("no longer reserved by this run"), std::string::npos) << error;
}
