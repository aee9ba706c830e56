// The floor's schema, batches, report and reconcile against a real server.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "floor/floorschema.h"
#include "floor/floorstore.h"
#include "floor/pgconnection.h"
#include "floordatabase.h"
#include "production/serialsource.h"

namespace {
FloorBatch testBatch(const std::string& name, std::uint64_t first, std::uint64_t last, FailedNumbers failed) {
    FloorBatch batch;
    batch.name = name;
    batch.chip = "PIC16/PIC16F877A";
    batch.imageSha256 = std::string(64, 'a');
    batch.stamp = {0x1FF0, SerialFormat::kRetlw, 2};
    batch.first = first;
    batch.last = last;
    batch.failed = failed;
    return batch;
}

std::unique_ptr<FloorStore> initialized(const std::string& connection) {
    std::string error;
    std::unique_ptr<FloorStore> store = FloorStore::initialize(connection, error);
    EXPECT_TRUE(store) << error;
    return store;
}
}  // namespace

TEST(FloorStoreTest, TheSchemaIsMadeOnceThoughManyStationsInitAtOnce) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    std::string error;
    EXPECT_FALSE(FloorStore::connect(database.connection(), error));
    EXPECT_NE(error.find("floor init"), std::string::npos) << error;

    std::vector<std::thread> stations;
    std::vector<std::string> errors(4);
    for (std::string& stationError : errors)
        stations.emplace_back([&] { FloorStore::initialize(database.connection(), stationError); });
    for (std::thread& station : stations) station.join();
    for (const std::string& stationError : errors) EXPECT_EQ(stationError, "");
    EXPECT_EQ(floorSchemaVersion(database.admin(), error), kFloorSchemaVersion);
    const std::optional<PgRows> versions = database.admin().run("SELECT count(*) FROM floor_schema_version", {}, error);
    ASSERT_TRUE(versions) << error;
    EXPECT_EQ(versions->number(0, 0), kFloorSchemaVersion);
    EXPECT_TRUE(FloorStore::connect(database.connection(), error)) << error;
}

TEST(FloorStoreTest, AUnitsRecordIsNeverChangedOrDeleted) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    std::unique_ptr<FloorStore> store = initialized(database.connection());
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->createBatch(testBatch("B1", 1, 10, FailedNumbers::kReuse), error)) << error;
    std::unique_ptr<FloorStore> station = FloorStore::connect(database.connectionAs("floor_station", "st-Pw1"), error);
    ASSERT_TRUE(station) << error;
    const std::optional<FloorBatch> batch = station->batch("B1", error);
    ASSERT_TRUE(batch) << error;
    std::unique_ptr<SerialSource> numbers = station->serials(*batch, "host-a", error);
    ASSERT_TRUE(numbers) << error;
    ASSERT_EQ(numbers->take("COM1", error), 1u) << error;

    std::unique_ptr<PgConnection> asStation =
        PgConnection::open(database.connectionAs("floor_station", "st-Pw1"), error);
    ASSERT_TRUE(asStation) << error;
    for (const char* sql : {"UPDATE floor_units SET event = 'passed'", "DELETE FROM floor_units",
                            "UPDATE floor_batches SET last_number = 99", "DROP TABLE floor_units"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(asStation->run(sql, {}, error));
        EXPECT_EQ(asStation->lastState(), "42501") << error;  // insufficient privilege
    }
    // Not even the floor's owner rewrites the record.
    for (const char* sql : {"UPDATE floor_units SET event = 'passed'", "TRUNCATE floor_units"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(database.admin().run(sql, {}, error));
        EXPECT_NE(error.find("append-only"), std::string::npos) << error;
    }
}

TEST(FloorStoreTest, ABatchIsNamedOnceAndItsReportAddsUp) {
    FloorDatabase database;
    SKIP_WITHOUT_FLOOR(database);
    std::unique_ptr<FloorStore> store = initialized(database.connection());
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->createBatch(testBatch("Lot 7", 100, 199, FailedNumbers::kVoid), error)) << error;
    EXPECT_FALSE(store->createBatch(testBatch("Lot 7", 1, 2, FailedNumbers::kVoid), error));
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    EXPECT_FALSE(store->batch("Lot 8", error));
    EXPECT_NE(error.find("no batch named \"Lot 8\""), std::string::npos) << error;

    const std::optional<FloorBatch> batch = store->batch("Lot 7", error);
    ASSERT_TRUE(batch) << error;
    EXPECT_EQ(batch->stamp.address, 0x1FF0u);
    EXPECT_EQ(batch->failed, FailedNumbers::kVoid);
    std::unique_ptr<SerialSource> a = store->serials(*batch, "host-a", error);
    std::unique_ptr<SerialSource> b = store->serials(*batch, "host-b", error);
    ASSERT_TRUE(a && b) << error;
    // host-a: 100 passes, 101 fails; host-b: 102 passes, 103 is cut off.
    EXPECT_TRUE(a->passed(*a->take("COM1", error), "COM1", error));
    EXPECT_TRUE(a->failed(*a->take("COM2", error), "COM2", {"Верификация", "Ошибка! 0000: 3FFF"}, error));
    EXPECT_TRUE(b->passed(*b->take("COM1", error), "COM1", error));
    EXPECT_EQ(b->take("COM1", error), 103u);

    std::optional<FloorReport> report = store->report("Lot 7", error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->handedOut, 4u);
    EXPECT_EQ(report->unitsPassed(), 2u);
    EXPECT_EQ(report->unitsFailed(), 1u);
    EXPECT_EQ(report->passedNumbers + report->open.size(), report->handedOut);
    ASSERT_EQ(report->open.size(), 2u);
    EXPECT_EQ(report->open[0].number, 101u);
    EXPECT_EQ(report->open[0].state, "voided");
    EXPECT_EQ(report->open[0].failingStep, "Верификация");
    EXPECT_EQ(report->open[1].number, 103u);
    EXPECT_EQ(report->open[1].state, "reserved");
    EXPECT_EQ(report->open[1].station, "host-b");

    // The supervisor finds 103 on a good chip; it counts where it was made.
    EXPECT_TRUE(store->settle(*batch, 103, true, error)) << error;
    EXPECT_FALSE(store->settle(*batch, 103, false, error));
    EXPECT_FALSE(store->settle(*batch, 101, true, error));
    report = store->report("Lot 7", error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->passedNumbers, 3u);
    ASSERT_EQ(report->lines.size(), 3u);
    EXPECT_EQ(report->lines[2].station, "host-b");
    EXPECT_EQ(report->lines[2].passed, 2u);
    const std::optional<FloorTally> tally = store->tally("Lot 7", error);
    ASSERT_TRUE(tally) << error;
    EXPECT_EQ(tally->passed, 3u);
    EXPECT_EQ(tally->failed, 1u);
    EXPECT_EQ(tally->total, 100u);
}
