#pragma once
// What a batch came to on the floor: its units by station and port, and
// every number handed out that no passing unit holds, with the reason.
// Read in one snapshot (a repeatable-read transaction), so the figures add
// up while stations go on working: passed numbers plus open numbers make
// the numbers handed out, and the stations' units add up to the batch's.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "floor/floorbatch.h"

class PgConnection;

// One programmer of one station.
struct FloorLineTally {
    std::string station;
    std::string port;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
};

// A number handed out that holds no passed unit.
struct FloorOpenNumber {
    std::uint64_t number = 0;
    // reserved: its unit never ended (a station killed or cut off: see
    // "floor reconcile"); failed: waiting to be reused; voided: never
    // handed out again.
    std::string state;
    std::string station;
    std::string port;
    std::string runId;
    std::string reservedAt;  // "2026-12-17T06:30:00Z"
    std::string failingStep;
    std::string failureText;
};

struct FloorReport {
    FloorBatch batch;
    std::vector<FloorLineTally> lines;  // by station, then port
    std::uint64_t handedOut = 0;        // numbers ever taken by a unit
    std::uint64_t passedNumbers = 0;
    std::vector<FloorOpenNumber> open;  // by number

    std::uint64_t unitsPassed() const;
    std::uint64_t unitsFailed() const;
};

// The report of the batch named name; nullopt with error set when there is
// no such batch or the floor cannot be read.
std::optional<FloorReport> floorReport(PgConnection& connection, const std::string& name, std::string& error);
