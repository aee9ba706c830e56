#include "floor/floorserials.h"

#include <unistd.h>

#include <chrono>

#include "floor/pgconnection.h"

namespace {
// The lowest ready number no other station holds, reserved by this one
// (a failed unit's number taken again keeps its row), with its unit record.
constexpr const char* kTakeReady =
    "WITH picked AS (DELETE FROM floor_ready_numbers r USING (SELECT number FROM floor_ready_numbers "
    "WHERE batch_id = $1 ORDER BY number LIMIT 1 FOR UPDATE SKIP LOCKED) c "
    "WHERE r.batch_id = $1 AND r.number = c.number RETURNING r.number), "
    "held AS (INSERT INTO floor_numbers (batch_id, number, state, station, port, run_id) "
    "SELECT $1, number, 'reserved', $2, $3, $4 FROM picked "
    "ON CONFLICT (batch_id, number) DO UPDATE SET state = 'reserved', station = EXCLUDED.station, "
    "port = EXCLUDED.port, run_id = EXCLUDED.run_id, reserved_at = now(), ended_at = NULL, failing_step = NULL, "
    "failure_text = NULL WHERE floor_numbers.state = 'failed' RETURNING number), "
    "noted AS (INSERT INTO floor_units (batch_id, number, event, station, port, run_id) "
    "SELECT $1, number, 'reserved', $2, $3, $4 FROM held) "
    "SELECT number FROM held";

// The counter's next numbers made ready, as many as kReadyAtOnce or up to
// the batch's last; the rows made ready are the statement's count.
constexpr int kReadyAtOnce = 256;
constexpr const char* kMakeReady =
    "WITH old AS (SELECT next_number FROM floor_batches WHERE id = $1 FOR UPDATE), "
    "counted AS (UPDATE floor_batches b SET next_number = least(old.next_number + $2, b.last_number + 1) "
    "FROM old WHERE b.id = $1 AND old.next_number <= b.last_number "
    "RETURNING old.next_number AS from_number, b.next_number AS upto) "
    "INSERT INTO floor_ready_numbers (batch_id, number) "
    "SELECT $1, generate_series(from_number, upto - 1) FROM counted";

// The number's end and its unit record, when it is still reserved by this
// run; a failed unit's number under the reuse policy ($3 'failed') is
// ready again. Its one row: how many numbers it ended.
constexpr const char* kEnd =
    "WITH ended AS (UPDATE floor_numbers SET state = $3, ended_at = now(), failing_step = $6, failure_text = $7 "
    "WHERE batch_id = $1 AND number = $2 AND state = 'reserved' AND run_id = $4 "
    "RETURNING number, station, port, run_id), "
    "noted AS (INSERT INTO floor_units (batch_id, number, event, station, port, run_id, failing_step, failure_text) "
    "SELECT $1, number, $5, station, port, run_id, $6, $7 FROM ended), "
    "ready AS (INSERT INTO floor_ready_numbers (batch_id, number) SELECT $1, number FROM ended WHERE $3 = 'failed') "
    "SELECT count(*) FROM ended";

std::optional<std::string> textOrNull(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}
}  // namespace

FloorSerials::FloorSerials(std::unique_ptr<PgConnection> connection, FloorBatch batch, std::string station,
                           std::string runId)
    : m_connection(std::move(connection)),
      m_batch(std::move(batch)),
      m_station(std::move(station)),
      m_runId(std::move(runId)) {}

FloorSerials::~FloorSerials() = default;

std::optional<std::uint64_t> FloorSerials::take(const std::string& port, std::string& error) {
    const std::lock_guard lock(m_mutex);
    // A connection lost between units is made again here, before any chip;
    // a take itself is never repeated, for its first answer may have been
    // lost after the number was reserved.
    if (!m_connection->reconnect()) {
        error = "the floor " + m_connection->describe() + " cannot be reached; no unit starts until it can";
        return std::nullopt;
    }
    std::string failedWith;
    // Ready numbers may run out under the take, or be taken by the other
    // stations between a refill and the next try: a few rounds settle it.
    for (int round = 0; round < 8; ++round) {
        const std::optional<std::uint64_t> number = takeFrom(kTakeReady, port, failedWith);
        if (number) return number;
        if (!failedWith.empty()) break;
        const std::optional<PgRows> made =
            m_connection->run(kMakeReady, {std::to_string(m_batch.id), std::to_string(kReadyAtOnce)}, failedWith);
        if (!made) break;
        if (made->affected() == 0) {
            // The counter is past the last: only a number given back in
            // the meantime could still come.
            if (const std::optional<std::uint64_t> late = takeFrom(kTakeReady, port, failedWith)) return late;
            break;
        }
    }
    error = !failedWith.empty() ? failedWith
                                : "the batch \"" + m_batch.name + "\" has no number left (its last is " +
                                      std::to_string(m_batch.last) + ")";
    return std::nullopt;
}

std::optional<std::uint64_t> FloorSerials::takeFrom(const std::string& sql, const std::string& port,
                                                    std::string& error) {
    const std::optional<PgRows> rows =
        m_connection->run(sql, {std::to_string(m_batch.id), m_station, port, m_runId}, error);
    if (!rows || rows->count() == 0) return std::nullopt;
    return static_cast<std::uint64_t>(rows->number(0, 0));
}

bool FloorSerials::passed(std::uint64_t number, const std::string&, std::string& error) {
    const std::lock_guard lock(m_mutex);
    return end(number, "passed", "passed", {}, error);
}

bool FloorSerials::failed(std::uint64_t number, const std::string&, const UnitFailure& failure, std::string& error) {
    const std::lock_guard lock(m_mutex);
    return end(number, m_batch.failed == FailedNumbers::kVoid ? "voided" : "failed", "failed", failure, error);
}

bool FloorSerials::end(std::uint64_t number, const std::string& state, const std::string& event,
                       const UnitFailure& failure, std::string& error) {
    const std::vector<std::optional<std::string>> params{std::to_string(m_batch.id), std::to_string(number), state,
                                                         m_runId,  event, textOrNull(failure.failingStep),
                                                         textOrNull(failure.failureText)};
    // Set only when the end is not recorded: a caller takes any word here
    // as a line that must stop.
    std::string failedWith;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0 && !m_connection->reconnect()) break;
        const std::optional<PgRows> rows = m_connection->run(kEnd, params, failedWith);
        if (rows && rows->number(0, 0) == 1) return true;
        if (!rows) {
            if (m_connection->lost()) continue;
            error = failedWith;
            return false;
        }
        // Not reserved by this run any more: ended by the first attempt
        // whose answer was lost, or settled by a supervisor meanwhile.
        std::string checkError;
        const std::optional<PgRows> now =
            m_connection->run("SELECT state, run_id FROM floor_numbers WHERE batch_id = $1 AND number = $2",
                              {params[0], params[1]}, checkError);
        if (now && now->count() == 1 && now->text(0, 0) == state && now->text(0, 1) == m_runId) return true;
        error = "the floor's number " + std::to_string(number) + " of \"" + m_batch.name +
                "\" is no longer reserved by this run" +
                (now && now->count() == 1 ? " (it is " + now->text(0, 0) + ")" : std::string()) +
                "; its unit's end is not recorded there";
        return false;
    }
    error = failedWith + "; the number stays reserved, for \"brisel18-cli floor reconcile\"";
    return false;
}

std::string newFloorRunId(const std::string& station) {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return station + "-" + std::to_string(::getpid()) + "-" + std::to_string(seconds.count());
}
