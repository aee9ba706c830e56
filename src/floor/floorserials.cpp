#include "floor/floorserials.h"

#include <unistd.h>

#include <chrono>

#include "floor/pgconnection.h"

namespace {
// The unit record of what a statement's "held" rows are now.
constexpr const char* kNoteHeld =
    "noted AS (INSERT INTO floor_units (batch_id, number, event, station, port, run_id) "
    "SELECT $1, number, 'reserved', $2, $3, $4 FROM held) "
    "SELECT number FROM held";

const std::string kTakeFailed =
    "WITH candidate AS (SELECT number FROM floor_numbers WHERE batch_id = $1 AND state = 'failed' "
    "ORDER BY number LIMIT 1 FOR UPDATE SKIP LOCKED), "
    "held AS (UPDATE floor_numbers n SET state = 'reserved', station = $2, port = $3, run_id = $4, "
    "reserved_at = now(), ended_at = NULL, failing_step = NULL, failure_text = NULL "
    "FROM candidate WHERE n.batch_id = $1 AND n.number = candidate.number RETURNING n.number), " +
    std::string(kNoteHeld);

const std::string kTakeNext =
    "WITH counted AS (UPDATE floor_batches SET next_number = next_number + 1 "
    "WHERE id = $1 AND next_number <= last_number RETURNING next_number - 1 AS number), "
    "held AS (INSERT INTO floor_numbers (batch_id, number, state, station, port, run_id) "
    "SELECT $1, number, 'reserved', $2, $3, $4 FROM counted RETURNING number), " +
    std::string(kNoteHeld);

// The number's end and its unit record, when it is still reserved by this run.
constexpr const char* kEnd =
    "WITH ended AS (UPDATE floor_numbers SET state = $3, ended_at = now(), failing_step = $6, failure_text = $7 "
    "WHERE batch_id = $1 AND number = $2 AND state = 'reserved' AND run_id = $4 "
    "RETURNING number, station, port, run_id) "
    "INSERT INTO floor_units (batch_id, number, event, station, port, run_id, failing_step, failure_text) "
    "SELECT $1, number, $5, station, port, run_id, $6, $7 FROM ended";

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
    std::optional<std::uint64_t> number;
    if (m_batch.failed == FailedNumbers::kReuse) number = takeFrom(kTakeFailed, port, failedWith);
    if (!number && failedWith.empty()) number = takeFrom(kTakeNext, port, failedWith);
    if (number) return number;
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
        if (rows && rows->affected() == 1) return true;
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
