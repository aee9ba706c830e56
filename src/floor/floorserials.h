#pragma once
// A batch's serial numbers as one station takes them from the floor. Every
// call is one short statement, a transaction of its own, so nothing stays
// open on the server while a chip is programmed:
// - take: the lowest failed number under the reuse policy (skipping one
//   another station is taking at that moment), else the batch's counter
//   moved on with the number it held; the number is "reserved" by this
//   station, port and run, with a unit record saying so, when take
//   returns. A number left reserved (a station killed or cut off) is never
//   handed out again by itself: "floor reconcile" settles it.
// - passed / failed: the reserved number ends so, with its unit record.
//   When the answer is lost with the connection, the call is tried once
//   more on a new connection and finds the end already there rather than
//   writing it twice.
// The ports of a station take numbers from one FloorSerials at once; they
// take turns on its connection.

#include <memory>
#include <mutex>
#include <string>

#include "floor/floorbatch.h"
#include "production/serialsource.h"

class PgConnection;

class FloorSerials final : public SerialSource {
public:
    // station: this host as the records name it; runId: this run of it.
    FloorSerials(std::unique_ptr<PgConnection> connection, FloorBatch batch, std::string station, std::string runId);
    ~FloorSerials() override;

    std::optional<std::uint64_t> take(const std::string& port, std::string& error) override;
    bool passed(std::uint64_t number, const std::string& port, std::string& error) override;
    bool failed(std::uint64_t number, const std::string& port, const UnitFailure& failure,
                std::string& error) override;
    std::optional<std::uint64_t> nextUntaken() const override { return std::nullopt; }

private:
    // Ends number as state with event, once, tried again on a new connection
    // when the first answer is lost.
    bool end(std::uint64_t number, const std::string& state, const std::string& event, const UnitFailure& failure,
             std::string& error);
    std::optional<std::uint64_t> takeFrom(const std::string& sql, const std::string& port, std::string& error);

    std::mutex m_mutex;
    std::unique_ptr<PgConnection> m_connection;
    FloorBatch m_batch;
    std::string m_station;
    std::string m_runId;
};

// "HOST-PID-UTC": a run of this process, distinct across stations and restarts.
std::string newFloorRunId(const std::string& station);
