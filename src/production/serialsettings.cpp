#include "production/serialsettings.h"

#include <charconv>

#include "chipdb/chiprecord.h"

namespace {
std::optional<std::uint64_t> hexNumber(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<std::uint64_t> decimal(std::string_view text, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || error != std::errc{} || stop != end || value > max) return std::nullopt;
    return value;
}

std::string_view withoutH(std::string_view text) {
    if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) text.remove_suffix(1);
    return text;
}

SerialCheck problem(SerialProblem kind, std::string detail = {}) {
    SerialCheck check;
    check.problem = kind;
    check.detail = std::move(detail);
    return check;
}
}  // namespace

std::optional<std::uint64_t> serialNumberText(const std::string& text) {
    if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) return hexNumber(withoutH(text));
    return decimal(text, UINT64_MAX);
}

std::optional<std::uint32_t> wordAddressText(const std::string& text) {
    const std::optional<std::uint64_t> at = hexNumber(withoutH(text));
    if (!at || *at > 0xFFFFFF) return std::nullopt;
    return static_cast<std::uint32_t>(*at);
}

SerialCheck readSerialStamp(const SerialStampText& text, const ChipRecord& chip, SerialStamp& stamp) {
    const std::optional<std::uint32_t> at = wordAddressText(text.address);
    if (!at) return problem(SerialProblem::kAddress);
    stamp.address = *at;
    const std::string format = text.format.empty() ? "retlw" : text.format;
    if (format == "retlw") stamp.format = SerialFormat::kRetlw;
    else if (format == "raw") stamp.format = SerialFormat::kRaw;
    else return problem(SerialProblem::kFormat);
    if (!text.words.empty()) {
        const std::optional<std::uint64_t> words = decimal(text.words, 8);
        if (!words || *words == 0) return problem(SerialProblem::kWords);
        stamp.words = static_cast<int>(*words);
    }
    if (std::string error = serialStampError(chip, stamp); !error.empty())
        return problem(SerialProblem::kUnsuited, std::move(error));
    SerialCheck fits;
    fits.largest = largestSerial(chip, stamp);
    return fits;
}

SerialCheck checkStampPlace(const ChipSession& session, const SerialStamp& stamp) {
    SerialCheck check;
    check.word = imageWordUnderStamp(session, stamp);
    if (check.word) check.problem = SerialProblem::kImageWord;
    return check;
}

SerialCheck openSerialCounter(FileSystem& fileSystem, const std::filesystem::path& file,
                              std::optional<std::uint64_t> first, std::uint64_t largest,
                              std::unique_ptr<SerialNumbers>& numbers) {
    std::string error;
    std::optional<SerialNumbers> opened = SerialNumbers::fromFile(fileSystem, file, first, largest, error);
    if (!opened) return problem(SerialProblem::kCounterFile, std::move(error));
    SerialCheck check;
    check.largest = largest;
    if (opened->nextUnused() > largest) {
        check.problem = SerialProblem::kTooLarge;
        check.detail = std::to_string(opened->nextUnused());
        return check;
    }
    numbers = std::make_unique<SerialNumbers>(std::move(*opened));
    return check;
}
