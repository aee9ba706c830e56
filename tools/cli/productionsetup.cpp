#include "productionsetup.h"

#include <QString>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "clioptions.h"
#include "files/filesystem.h"
#include "qt/filedigest.h"

namespace {
std::optional<std::uint64_t> hexNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::string withoutH(const std::string& text) {
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) return text.substr(0, text.size() - 1);
    return text;
}

CliFailure usage(std::string message) { return {ExitCode::kBadInput, std::move(message)}; }

std::optional<CliFailure> serialStamp(const CliOptions& options, const ChipRecord& chip, SerialStamp& stamp) {
    if (!options.serialAt) return usage("--serial-at ADDR is needed to number the units: the word address of the number");
    const std::optional<std::uint64_t> at = hexNumber(withoutH(*options.serialAt));
    if (!at || *at > 0xFFFFFF) return usage("--serial-at " + *options.serialAt + ": not a word address (hex, e.g. 7F0h)");
    stamp.address = static_cast<std::uint32_t>(*at);
    const std::string format = options.serialFormat.value_or("retlw");
    if (format == "retlw") stamp.format = SerialFormat::kRetlw;
    else if (format == "raw") stamp.format = SerialFormat::kRaw;
    else return usage("--serial-format " + format + ": give retlw or raw");
    if (options.serialWords) {
        const std::optional<std::uint64_t> words = decimalNumber(*options.serialWords, 8);
        if (!words || *words == 0) return usage("--serial-words " + *options.serialWords + ": give 1 to 8");
        stamp.words = static_cast<int>(*words);
    }
    if (const std::string error = serialStampError(chip, stamp); !error.empty())
        return usage("--serial-at " + *options.serialAt + ": " + error);
    return std::nullopt;
}

// The log must take lines before the first unit is programmed, not after.
std::optional<CliFailure> checkLog(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return usage("--log " + path + ": is a folder");
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec))
        return usage("--log " + path + ": is no regular file");
    if (!std::ofstream(path, std::ios::binary | std::ios::app))
        return usage("--log " + path + ": cannot be written (does its folder exist?)");
    return std::nullopt;
}
}  // namespace

std::optional<std::uint64_t> serialNumberText(const std::string& text) {
    if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) return hexNumber(withoutH(text));
    return decimalNumber(text, UINT64_MAX);
}

std::optional<CliFailure> setUpProduction(const CliOptions& options, const ChipRecord& chip,
                                          const std::string& imagePath, ProductionSetup& setup) {
    const bool numbered = options.serial || options.serialFile;
    if (!numbered && (options.serialAt || options.serialFormat || options.serialWords))
        return usage("--serial-at, --serial-format and --serial-words go with --serial START or --serial-file FILE");
    if (numbered) {
        SerialStamp stamp;
        if (auto failure = serialStamp(options, chip, stamp)) return failure;
        const std::uint64_t largest = largestSerial(chip, stamp);
        std::optional<std::uint64_t> first;
        if (options.serial) {
            first = serialNumberText(*options.serial);
            if (!first) return usage("--serial " + *options.serial + ": give a decimal number, or hex with a trailing h");
            if (*first > largest)
                return usage("--serial " + *options.serial + ": larger than " + std::to_string(stamp.words) +
                             " words can hold (" + std::to_string(largest) + ")");
        }
        if (options.serialFile) {
            std::string error;
            std::optional<SerialNumbers> numbers =
                SerialNumbers::fromFile(platformFileSystem(), *options.serialFile, first, largest, error);
            if (!numbers) return usage(error);
            setup.numbers.emplace(std::move(*numbers));
            if (setup.numbers->nextUnused() > largest)
                return usage("--serial-file " + *options.serialFile + ": its number " +
                             std::to_string(setup.numbers->nextUnused()) + " is larger than " +
                             std::to_string(stamp.words) + " words can hold");
        } else {
            setup.numbers.emplace(*first, largest);
        }
        setup.stamp = stamp;
    }
    if (options.log) {
        if (auto failure = checkLog(*options.log)) return failure;
        setup.log = std::make_unique<ProductionLog>(*options.log);
        setup.imageSha256 = fileSha256(QString::fromStdString(imagePath));
    }
    setup.units = options.loop || numbered || options.log.has_value();
    return std::nullopt;
}
