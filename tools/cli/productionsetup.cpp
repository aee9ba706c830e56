#include "productionsetup.h"

#include <QString>
#include <filesystem>

#include "clioptions.h"
#include "consoleoutput.h"
#include "files/filesystem.h"
#include "files/linktarget.h"
#include "floor/floorstore.h"
#include "floorlink.h"
#include "production/serialjournal.h"
#include "qt/filedigest.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
CliFailure usage(std::string message) { return {ExitCode::kBadInput, std::move(message)}; }

}  // namespace

std::optional<CliFailure> serialStampOptions(const CliOptions& options, const ChipRecord& chip, SerialStamp& stamp) {
    if (!options.serialAt) return usage("--serial-at ADDR is needed to number the units: the word address of the number");
    const SerialStampText text{*options.serialAt, options.serialFormat.value_or(std::string()),
                               options.serialWords.value_or(std::string())};
    const SerialCheck check = readSerialStamp(text, chip, stamp);
    switch (check.problem) {
        case SerialProblem::kAddress:
            return usage("--serial-at " + *options.serialAt + ": not a word address (hex, e.g. 7F0h)");
        case SerialProblem::kFormat: return usage("--serial-format " + *options.serialFormat + ": give retlw or raw");
        case SerialProblem::kWords: return usage("--serial-words " + *options.serialWords + ": give 1 to 8");
        case SerialProblem::kUnsuited: return usage("--serial-at " + *options.serialAt + ": " + check.detail);
        default: return std::nullopt;
    }
}

namespace {
// A stamp must not replace what the image itself puts there: that is
// most likely a wrong address, and the chips would lose code or data.
// where: what placed the stamp, for the message.
std::optional<CliFailure> checkStampPlace(const CliOptions& options, const std::string& where,
                                          const ChipSession& session, const SerialStamp& stamp,
                                          ConsoleOutput& output) {
    const SerialCheck check = ::checkStampPlace(session, stamp);
    if (!check) return std::nullopt;
    const std::string what = where + ": the image holds its own word " + ValueToHex(check.word->value, 4) +
                             " at " + ValueToHex(check.word->address, 6) +
                              "h, which the serial number would replace";
    if (!options.force) return usage(what + "; --force writes the number over it all the same");
    output.warning(what + "; replaced as --force asks");
    return std::nullopt;
}

// Whether two paths lead to one file, through links, "..", or hard links.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    const std::filesystem::path x = std::filesystem::weakly_canonical(linkTarget(a), ec);
    const std::filesystem::path y = std::filesystem::weakly_canonical(linkTarget(b), ec);
    if (x == y) return true;
    return std::filesystem::equivalent(x, y, ec);
}

// The counter file, its journal and the log are three files: one written
// as two would lose records to the other's writes.
std::optional<CliFailure> checkDistinctFiles(const CliOptions& options) {
    if (!options.serialFile || !options.log) return std::nullopt;
    const std::filesystem::path counter(*options.serialFile);
    if (sameFile(counter, *options.log))
        return usage("--serial-file " + *options.serialFile + " and --log " + *options.log +
                     " name the same file: give each its own");
    if (sameFile(serialJournalPath(linkTarget(counter)), *options.log))
        return usage("--log " + *options.log + " is the journal of --serial-file " + *options.serialFile +
                     ": give the log a file of its own");
    return std::nullopt;
}

// The units take their numbers from the floor's batch, which fixes the
// chip, the image and the stamp: all three must be this run's.
std::optional<CliFailure> takeFloorBatch(const CliOptions& options, const ChipSession& session,
                                         const std::string& imagePath, ProductionSetup& setup,
                                         ConsoleOutput& output) {
    if (options.serial || options.serialFile || options.serialAt || options.serialFormat || options.serialWords)
        return usage("--batch " + *options.batch +
                     " sets the serial numbers and where they go: leave out --serial, --serial-file, --serial-at, "
                     "--serial-format and --serial-words");
    std::string connection;
    if (auto failure = floorConnectionText(options, connection)) return failure;
    std::string error;
    const std::unique_ptr<FloorStore> floor = FloorStore::connect(connection, error);
    if (!floor) return CliFailure{ExitCode::kLinkFailure, error};
    const std::optional<FloorBatch> batch = floor->batch(*options.batch, error);
    if (!batch) return usage(error);
    const std::string chip = cp1251::toUtf8(session.chip().qualifiedName());
    if (batch->chip != chip)
        return usage("--batch " + batch->name + " is a batch of " + batch->chip + ", not of " + chip);
    setup.imageSha256 = fileSha256(QString::fromStdString(imagePath));
    if (setup.imageSha256 != batch->imageSha256)
        return usage(imagePath + " is not the image of batch " + batch->name + ": its SHA-256 is " +
                     setup.imageSha256 + ", the batch's " + batch->imageSha256);
    const std::string where = "the stamp of batch " + batch->name;
    if (const std::string stampError = serialStampError(session.chip(), batch->stamp); !stampError.empty())
        return usage(where + ": " + stampError);
    if (auto failure = checkStampPlace(options, where, session, batch->stamp, output)) return failure;
    setup.numbers = floor->serials(*batch, floorStationName(options), error);
    if (!setup.numbers) return CliFailure{ExitCode::kLinkFailure, error};
    setup.stamp = batch->stamp;
    return std::nullopt;
}

void warnTornLine(const std::string& fragment, const std::filesystem::path& file, ConsoleOutput& output) {
    if (fragment.empty()) return;
    output.warning(file.string() + " ended in a torn line (" + std::to_string(fragment.size()) +
                   " bytes without a line end, from a crash or a full disk); it was moved to " +
                   tornLinesPath(file).string());
}
}  // namespace

std::optional<CliFailure> setUpProduction(const CliOptions& options, const ChipSession& session,
                                          const std::string& imagePath, ProductionSetup& setup,
                                          ConsoleOutput& output) {
    const ChipRecord& chip = session.chip();
    const bool onFloor = options.batch.has_value();
    if (options.floor && !onFloor) return usage("--floor goes with --batch NAME: the batch the units take numbers from");
    if (onFloor)
        if (auto failure = takeFloorBatch(options, session, imagePath, setup, output)) return failure;
    const bool numbered = !onFloor && (options.serial || options.serialFile);
    if (!onFloor && !numbered && (options.serialAt || options.serialFormat || options.serialWords))
        return usage("--serial-at, --serial-format and --serial-words go with --serial START or --serial-file FILE");
    if (auto failure = checkDistinctFiles(options)) return failure;
    if (numbered) {
        SerialStamp stamp;
        if (auto failure = serialStampOptions(options, chip, stamp)) return failure;
        const std::uint64_t largest = largestSerial(chip, stamp);
        std::optional<std::uint64_t> first;
        if (options.serial) {
            first = serialNumberText(*options.serial);
            if (!first) return usage("--serial " + *options.serial + ": give a decimal number, or hex with a trailing h");
            if (*first > largest)
                return usage("--serial " + *options.serial + ": larger than " + std::to_string(stamp.words) +
                             " words can hold (" + std::to_string(largest) + ")");
        }
        if (auto failure = checkStampPlace(options, "--serial-at " + *options.serialAt, session, stamp, output))
            return failure;
        if (options.serialFile) {
            std::unique_ptr<SerialNumbers> numbers;
            const SerialCheck check = openSerialCounter(platformFileSystem(), *options.serialFile, first, largest, numbers);
            if (check.problem == SerialProblem::kCounterFile) return usage(check.detail);
            if (check)
                return usage("--serial-file " + *options.serialFile + ": its number " + check.detail +
                             " is larger than " + std::to_string(stamp.words) + " words can hold");
            warnTornLine(numbers->mendedJournalFragment(), serialJournalPath(numbers->file()), output);
            setup.numbers = std::move(numbers);
        } else {
            setup.numbers = std::make_unique<SerialNumbers>(*first, largest);
        }
        setup.stamp = stamp;
    }
    if (options.log) {
        std::string error;
        setup.log = ProductionLog::open(*options.log, error);
        if (!setup.log) return usage(error);
        warnTornLine(setup.log->mendedFragment(), setup.log->path(), output);
        if (setup.imageSha256.empty()) setup.imageSha256 = fileSha256(QString::fromStdString(imagePath));
    }
    setup.units = options.loop || numbered || onFloor || options.log.has_value();
    return std::nullopt;
}
