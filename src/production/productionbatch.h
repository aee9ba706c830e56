#pragma once
// The batch a station works on: where its units' serial numbers come from
// and how far the batch has got, passed, failed and total, counted over
// every station that works it. Here the batch is a counter file on this
// host (CounterFileBatch); a store that several stations share hands out
// its numbers and counts through the same interface, so the station never
// learns which it has.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "production/serialnumbers.h"

struct BatchTally {
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t total() const { return passed + failed; }
    friend bool operator==(const BatchTally&, const BatchTally&) = default;
};

class ProductionBatch {
public:
    virtual ~ProductionBatch() = default;
    // How the operator knows the batch (UTF-8): a file's name, a batch's.
    virtual std::string name() const = 0;
    // Where the units take their numbers; the batch owns it.
    virtual SerialSource& serials() = 0;
    // The batch's units so far, as its records tell them; nullopt with error
    // (UTF-8) when they cannot be read now.
    virtual std::optional<BatchTally> tally(std::string& error) const = 0;
};

// The batch of one counter file: its numbers (SerialNumbers, which holds
// the file and its journal for as long as it lives) and its units as the
// journal tells them: each "passed" and "failed" line one unit.
class CounterFileBatch final : public ProductionBatch {
public:
    explicit CounterFileBatch(std::unique_ptr<SerialNumbers> numbers) : m_numbers(std::move(numbers)) {}

    std::string name() const override;
    SerialSource& serials() override { return *m_numbers; }
    std::optional<BatchTally> tally(std::string& error) const override;

private:
    std::unique_ptr<SerialNumbers> m_numbers;
};

// The units a counter file's journal tells of.
BatchTally tallyJournal(std::string_view journal);
