/*
 * Reads and builds DataText and holds the number, case and path helpers it rests on. DataTextRuns
 * writes runs through AppendHex, and DataTextAddress and DataTextWord take them apart again
 * through HexToValue. The hex, decimal and binary readers share one scan and differ in their digit
 * test and radix. Bad input is reported in the result, as nullopt or an error flag.
 */
#include "text/hextext.h"

#include <algorithm>

std::optional<std::uint32_t> DataTextAddress(std::string_view text) {
    if (!isDataTextShape(text)) return std::nullopt;
    const ParsedValue address = HexToValue(text.substr(0, kDataTextAddressDigits));
    if (address.error) return std::nullopt;
    return address.value;
}

std::optional<std::uint16_t> DataTextWord(std::string_view text, std::uint32_t address) {
    const std::optional<std::uint32_t> first = DataTextAddress(text);
    if (!first || address < *first) return std::nullopt;
    const std::size_t words = (text.size() - kDataTextAddressDigits) / kDataTextWordDigits;
    // The check above keeps this subtraction from wrapping. In "00001012345678" address 11h has
    // index 1 of 2 words, so the digits from position 10 are read: 5678h.
    const std::size_t index = address - *first;
    if (index >= words) return std::nullopt;
    const ParsedValue word = HexToValue(text.substr(kDataTextAddressDigits + index * kDataTextWordDigits, kDataTextWordDigits));
    if (word.error) return std::nullopt;
    return static_cast<std::uint16_t>(word.value);
}

std::vector<std::string> DataTextRuns(const std::map<std::uint32_t, std::uint16_t>& words) {
    std::vector<std::string> runs;
    std::uint64_t next = 0;
    for (const auto& [address, word] : words) {
        // The map is sorted, so a gap is the only reason to start a new text: words at 5, 6 and 9
        // give two. The empty test opens the first run even at address 0, which equals the initial
        // next.
        if (runs.empty() || address != next) {
            runs.emplace_back();
            AppendHex(runs.back(), address, kDataTextAddressDigits);
        }
        AppendHex(runs.back(), word, kDataTextWordDigits);
        next = std::uint64_t{address} + 1;
    }
    return runs;
}

std::string RemoveSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

// Only the space character counts; tabs and line ends stay.
std::string TrimSpaces(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string LowerText(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), LowerChar);
    return out;
}

namespace {
// Shared right-to-left scan of the three number readers.
template <typename DigitOf>
ParsedValue scanDigits(std::string_view text, std::uint32_t radix, DigitOf digitOf) {
    // "1G2F" read as hex adds 15 and 32, then stops at G with value 2Fh and error set.
    ParsedValue result;
    std::uint32_t place = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const int digit = digitOf(*it);
        if (digit < 0) {
            result.error = true;
            return result;
        }
        result.value += static_cast<std::uint32_t>(digit) * place;
        // Unsigned wrap is relied on: after eight hex digits place is 0, so further digits add
        // nothing but are still tested.
        place *= radix;
    }
    return result;
}
}  // namespace

// An empty text gives 0 without an error, unlike DecToValue.
ParsedValue HexToValue(std::string_view text) {
    return scanDigits(text, 16, [](char c) { return HexDigitValue(c); });
}

ParsedValue DecToValue(std::string_view text) {
    if (text.empty()) return {0, true};
    return scanDigits(text, 10, [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; });
}

ParsedValue BinToValue(std::string_view text) {
    return scanDigits(text, 2, [](char c) { return c == '0' || c == '1' ? c - '0' : -1; });
}

// "10b" is 2, "10h" is 16 and "10" is 10. A lone "h" or "b" gives 0, while a lone "d" is an error.
ParsedValue NumberToValue(std::string_view text) {
    if (text.empty()) return DecToValue(text);
    const std::string_view body = text.substr(0, text.size() - 1);
    switch (LowerChar(text.back())) {
        case 'b': return BinToValue(body);
        case 'd': return DecToValue(body);
        case 'h': return HexToValue(body);
        default: return DecToValue(text);
    }
}

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

std::string ValueToHex(std::uint32_t value, int width) {
    // Eight digits hold any 32-bit value. They are collected lowest first and written out in
    // reverse; the do loop gives zero its one digit. 2Fh at width 4 becomes "002F".
    char digits[8];
    int n = 0;
    do {
        digits[n++] = kHexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    std::string out;
    if (width > n) out.assign(static_cast<std::size_t>(width - n), '0');
    while (n > 0) out += digits[--n];
    return out;
}

void AppendHex(std::string& out, std::uint32_t value, int digits) {
    // The test for 8 comes first because shifting a 32-bit value by 32 bits is undefined. 1000000h
    // with six digits takes this branch and appends seven.
    if (digits < 8 && value >> (4 * digits) != 0) {
        out += ValueToHex(value, digits);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(digits));
    // Fills from the right, so the places left over when value reaches 0 become leading zeros.
    for (char* p = out.data() + start + digits - 1; p >= out.data() + start; --p) {
        *p = kHexDigits[value & 0xF];
        value >>= 4;
    }
}

// The separator stays with the folder, so folder + name gives the path back. A path ending in a
// separator has an empty name.
PathParts SplitPath(std::string_view path) {
    const auto cut = path.find_last_of(kPathSeparator);
    if (cut == std::string_view::npos) return {std::string(path), {}};
    return {std::string(path.substr(cut + 1)), std::string(path.substr(0, cut + 1))};
}

std::string FileExtension(std::string_view path) {
    // Splitting first keeps a dot in a folder's name from being taken for the extension's. A name
    // ending in a dot gives an empty text.
    const std::string name = SplitPath(path).name;
    const auto dot = name.find_last_of('.');
    return LowerText(dot == std::string::npos ? std::string_view(name) : std::string_view(name).substr(dot + 1));
}
