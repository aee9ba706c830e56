/*
 * Splits the text of gputils' files into lines and words and reads their numbers. The splitters
 * return views into the caller's text, which must outlive them. The number readers give none for
 * input they cannot take, so a caller can tell that from a real zero.
 */
#include "importtext.h"

#include <algorithm>

#include "text/hextext.h"

namespace importtext {

// An empty line inside the text is kept, as "a\n\nb" gives three lines, but a final line end adds
// no empty line after it.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // Without this break, end + 1 would wrap to 0, nothing would be removed and the loop would
        // never end.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperChar(x) == UpperChar(y); });
}

std::string lower(std::string_view text) { return LowerText(text); }

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), UpperChar);
    return out;
}

namespace {

// Up to eight hex digits, nothing else; HexToValue alone would keep only the
// rightmost eight of a longer run.
std::optional<std::uint32_t> hexDigits(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    const ParsedValue v = HexToValue(digits);
    if (v.error) return std::nullopt;
    return v.value;
}

}  // namespace

std::optional<std::uint32_t> parseNumber(std::string_view text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return hexDigits(text.substr(2));
    // Nine decimal digits reach at most 999999999, which fits 32 bits; longer numbers are refused,
    // even those that would fit.
    if (text.empty() || text.size() > 9) return std::nullopt;
    const ParsedValue v = DecToValue(text);
    if (v.error) return std::nullopt;
    return v.value;
}

std::optional<std::uint32_t> parseHeaderHex(std::string_view text) {
    // Four characters is the shortest form with a digit, H'0'.
    if (text.size() < 4 || UpperChar(text[0]) != 'H' || text[1] != '\'' || text.back() != '\'') return std::nullopt;
    // Takes off the H, and both quotes: H'3FF8' has 7 characters, so 4 are left from position 2.
    return hexDigits(text.substr(2, text.size() - 3));
}

}  // namespace importtext
