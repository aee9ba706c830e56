/*
 * Filters keys for a hex word box and repairs its text: "12345" becomes "2345", while valid text
 * up to FFFFh stands.
 */
#include "config/hexentry.h"

#include "text/hextext.h"

char HexEntryKey(char key) {
    constexpr char kBackspace = 8;
    if (key == kBackspace) return key;
    if (HexDigitValue(key) < 0) return 0;
    return UpperChar(key);
}

std::optional<std::string> HexEntryFix(std::string_view text) {
    const ParsedValue v = HexToValue(text);
    if (!v.error && v.value <= 0xFFFF) return std::nullopt;
    return ValueToHex(v.value & 0xFFFF, 4);
}
