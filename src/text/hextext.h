#pragma once
// Number and text helpers shared by every subsystem, and the DataText form in
// which runs of memory words travel between areas, the HEX codec and the link.
// All texts are Windows-1251 byte strings. Nothing here throws or keeps state.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A run of consecutive words as text: six hex digits of the first word's
// address, then four hex digits per word, most significant digit first.
using DataText = std::string;

inline constexpr std::size_t kDataTextAddressDigits = 6;
inline constexpr std::size_t kDataTextWordDigits = 4;
// Six address digits reach word FFFFFFh; an area must end below this.
inline constexpr std::uint32_t kDataTextAddressLimit = 0x1000000;

// True when count words from start all have six-digit addresses (an empty
// run always fits).
constexpr bool fitsDataTextAddresses(std::uint64_t start, std::uint64_t count) {
    return count == 0 || start + count <= kDataTextAddressLimit;
}

// True when the text has the shape every DataText reader insists on: at
// least one word and nothing left over.
constexpr bool isDataTextShape(std::string_view text) {
    return text.size() >= kDataTextAddressDigits + kDataTextWordDigits &&
           (text.size() - kDataTextAddressDigits) % kDataTextWordDigits == 0;
}

// The first word's address of a text of DataText shape, or nullopt when the
// shape is wrong or the address is not hex. The word digits are left to the
// reader, which decides what a bad word means.
std::optional<std::uint32_t> DataTextAddress(std::string_view text);

// The word at address in a text of DataText shape, or nullopt when the text
// does not hold that address or its digits there are not hex.
std::optional<std::uint16_t> DataTextWord(std::string_view text, std::uint32_t address);

// Words by address as DataText: one text for each run of consecutive
// addresses, in address order.
std::vector<std::string> DataTextRuns(const std::map<std::uint32_t, std::uint16_t>& words);

// A number read from text. error is set when a character was refused (or, for
// DecToValue, the text was empty); value then holds the digits to the right
// of the refused character.
struct ParsedValue {
    std::uint32_t value = 0;
    bool error = false;
    friend bool operator==(const ParsedValue&, const ParsedValue&) = default;
};

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

std::string RemoveSpaces(std::string_view text);
std::string TrimSpaces(std::string_view text);

// Case folding of Windows-1251: Latin and the Cyrillic А..Я / а..я only
// (Ё and ё are left alone, as the stored texts expect).
constexpr char LowerChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 32);
    return c;
}
constexpr char UpperChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || b >= 0xE0) return static_cast<char>(b - 32);
    return c;
}
std::string LowerText(std::string_view text);

// Readers scan from the last character towards the first, modulo 2^32, so a
// hex text keeps only its eight rightmost digits while the others are still
// checked.
ParsedValue HexToValue(std::string_view text);
ParsedValue DecToValue(std::string_view text);
ParsedValue BinToValue(std::string_view text);
// Radix from the last character: b binary, d decimal, h hex; otherwise the
// whole text is decimal.
ParsedValue NumberToValue(std::string_view text);

// Upper-case hex of value with at least width digits; never truncates.
std::string ValueToHex(std::uint32_t value, int width);

// Appends `digits` upper-case hex digits of value (the hot path of DataText
// building). Like ValueToHex it never truncates: a value too wide keeps all
// its digits, so an address past FFFFFFh gives a text of the wrong length,
// which every DataText reader refuses, instead of a wrong address.
void AppendHex(std::string& out, std::uint32_t value, int digits);

namespace detail {
constexpr std::array<signed char, 256> makeHexDigitTable() {
    std::array<signed char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<signed char>(
            c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1);
    }
    return table;
}
inline constexpr std::array<signed char, 256> kHexDigitTable = makeHexDigitTable();
}  // namespace detail

// The value of a hex digit, or -1. Either case is accepted. A table, because
// HEX files of tens of megabytes pass through here digit by digit.
constexpr int HexDigitValue(char c) { return detail::kHexDigitTable[static_cast<unsigned char>(c)]; }

struct PathParts {
    std::string name;    // after the last folder separator
    std::string folder;  // up to and including the last folder separator
};
PathParts SplitPath(std::string_view path);

// The lower-case text after the last dot of the file name, without the dot;
// a name without a dot gives the whole name.
std::string FileExtension(std::string_view path);
