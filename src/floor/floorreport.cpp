#include "floor/floorreport.h"

#include "floor/pgconnection.h"

namespace {
// Rolled back whatever happened: the report only reads.
struct ReadSnapshot {
    PgConnection& connection;
    bool begun;
    ReadSnapshot(PgConnection& c, std::string& error)
        : connection(c), begun(c.runScript("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", error)) {}
    ~ReadSnapshot() {
        std::string ignored;
        if (begun) connection.runScript("ROLLBACK", ignored);
    }
};
}  // namespace

std::uint64_t FloorReport::unitsPassed() const {
    std::uint64_t sum = 0;
    for (const FloorLineTally& line : lines) sum += line.passed;
    return sum;
}

std::uint64_t FloorReport::unitsFailed() const {
    std::uint64_t sum = 0;
    for (const FloorLineTally& line : lines) sum += line.failed;
    return sum;
}

std::optional<FloorReport> floorReport(PgConnection& connection, const std::string& name, std::string& error) {
    const ReadSnapshot snapshot(connection, error);
    if (!snapshot.begun) return std::nullopt;
    FloorReport report;
    const std::optional<FloorBatch> batch = floorBatchNamed(connection, name, error);
    if (!batch) return std::nullopt;
    report.batch = *batch;
    const std::string id = std::to_string(batch->id);

    const std::optional<PgRows> lines = connection.run(
        "SELECT station, port, count(*) FILTER (WHERE event = 'passed'), count(*) FILTER (WHERE event = 'failed') "
        "FROM floor_units WHERE batch_id = $1 AND event IN ('passed', 'failed') "
        "GROUP BY station, port ORDER BY station, port",
        {id}, error);
    if (!lines) return std::nullopt;
    for (int row = 0; row < lines->count(); ++row)
        report.lines.push_back({lines->text(row, 0), lines->text(row, 1),
                                static_cast<std::uint64_t>(lines->number(row, 2)),
                                static_cast<std::uint64_t>(lines->number(row, 3))});

    const std::optional<PgRows> numbers = connection.run(
        "SELECT count(*), count(*) FILTER (WHERE state = 'passed') FROM floor_numbers WHERE batch_id = $1", {id},
        error);
    if (!numbers) return std::nullopt;
    report.handedOut = static_cast<std::uint64_t>(numbers->number(0, 0));
    report.passedNumbers = static_cast<std::uint64_t>(numbers->number(0, 1));

    const std::optional<PgRows> open = connection.run(
        "SELECT number, state, station, port, run_id, "
        "to_char(reserved_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
        "coalesce(failing_step, ''), coalesce(failure_text, '') "
        "FROM floor_numbers WHERE batch_id = $1 AND state <> 'passed' ORDER BY number",
        {id}, error);
    if (!open) return std::nullopt;
    for (int row = 0; row < open->count(); ++row)
        report.open.push_back({static_cast<std::uint64_t>(open->number(row, 0)), open->text(row, 1),
                               open->text(row, 2), open->text(row, 3), open->text(row, 4), open->text(row, 5),
                               open->text(row, 6), open->text(row, 7)});
    return report;
}
