#pragma once
// The production options of "program" (--serial..., --log), checked and
// made ready before any port is opened: where the number goes and whether
// the chip and the image leave room for it, the numbers (their counter file
// and journal taken for this run and written once, or the batch of a
// production floor, which must be of this chip and image), the log file
// (taken and written) and the image's SHA-256. A file that cannot be
// written, or that another run holds, is found here, before any chip. With
// any of them, or with --loop, "program" runs units: programming, then a
// verify of the whole chip.

#include <memory>
#include <optional>
#include <string>

#include "exitcode.h"
#include "production/productionlog.h"
#include "production/serialnumbers.h"
#include "production/serialsettings.h"
#include "production/serialsource.h"
#include "production/serialstamp.h"

struct ChipRecord;
class ChipSession;
class ConsoleOutput;
struct CliOptions;

struct ProductionSetup {
    std::optional<SerialStamp> stamp;
    // The units' numbers: a counter file or memory here, or a floor's batch.
    std::unique_ptr<SerialSource> numbers;
    std::unique_ptr<ProductionLog> log;
    std::string imageSha256;
    // "program" runs units (set for no other command).
    bool units = false;

    SerialSource* serialNumbers() { return numbers.get(); }
};

// session holds the chip and the loaded image; warnings (a torn line set
// aside, a stamp over the image's words that --force allowed) go to output.
std::optional<CliFailure> setUpProduction(const CliOptions& options, const ChipSession& session,
                                          const std::string& imagePath, ProductionSetup& setup,
                                          ConsoleOutput& output);

// --serial-at, --serial-format and --serial-words on chip.
std::optional<CliFailure> serialStampOptions(const CliOptions& options, const ChipRecord& chip, SerialStamp& stamp);
