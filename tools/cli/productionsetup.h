#pragma once
// The production options of "program" (--serial..., --log), checked and
// made ready before any port is opened: where the number goes and whether
// the chip can hold it, the numbers (from their file), the log file and the
// image's SHA-256 for it. With any of them, or with --loop, "program" runs
// units: programming, then a verify of the whole chip.

#include <memory>
#include <optional>
#include <string>

#include "exitcode.h"
#include "production/productionlog.h"
#include "production/serialnumbers.h"
#include "production/serialstamp.h"

struct ChipRecord;
struct CliOptions;

struct ProductionSetup {
    std::optional<SerialStamp> stamp;
    std::optional<SerialNumbers> numbers;
    std::unique_ptr<ProductionLog> log;
    std::string imageSha256;
    // "program" runs units (set for no other command).
    bool units = false;

    SerialNumbers* serialNumbers() { return numbers ? &*numbers : nullptr; }
};

std::optional<CliFailure> setUpProduction(const CliOptions& options, const ChipRecord& chip,
                                          const std::string& imagePath, ProductionSetup& setup);

// "START": decimal digits, or hex digits with a trailing h (case alike).
std::optional<std::uint64_t> serialNumberText(const std::string& text);
