#pragma once
// Where a line's units get their serial numbers: a counter file on this
// host (serialnumbers.h) or a batch that several stations share. A unit
// takes its number before anything of it is sent to its chip, and says how
// it ended once its log line is written; it never learns where the number
// came from or what becomes of a failed unit's number.

#include <cstdint>
#include <optional>
#include <string>

// Why a unit failed, as its log line tells it (UTF-8): the step it stopped
// in and the report's red lines; both empty when it never started.
struct UnitFailure {
    std::string failingStep;
    std::string failureText;
};

class SerialSource {
public:
    virtual ~SerialSource() = default;

    // The next number for a unit on port, recorded as taken before it
    // returns: a unit cut off after this leaves its number used, never
    // handed out again by itself. nullopt with error (UTF-8) when there is
    // no number to give or it could not be recorded; the unit must not
    // start then.
    virtual std::optional<std::uint64_t> take(const std::string& port, std::string& error) = 0;
    // The unit with number passed. False with error set when that could
    // not be recorded.
    virtual bool passed(std::uint64_t number, const std::string& port, std::string& error) = 0;
    // The unit with number failed or never started. False with error set
    // when that could not be recorded; the number is then left used.
    virtual bool failed(std::uint64_t number, const std::string& port, const UnitFailure& failure,
                        std::string& error) = 0;
    // The number no unit has taken yet, where this source alone hands
    // numbers out; nullopt where others take from the same numbers.
    virtual std::optional<std::uint64_t> nextUntaken() const = 0;
};
