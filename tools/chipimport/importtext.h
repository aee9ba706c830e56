#pragma once
// Small readers for gputils' data files (processor headers, linker scripts):
// line and word splitting and their number forms. The files are ASCII.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace importtext {

// Lines without their end (LF or CR LF).
std::vector<std::string_view> splitLines(std::string_view text);
// Words separated by spaces and tabs.
std::vector<std::string_view> splitWords(std::string_view line);
// Same characters, ASCII case ignored.
bool equalsNoCase(std::string_view a, std::string_view b);
std::string lower(std::string_view text);
std::string upper(std::string_view text);
// "0x1F" (hex) or "31" (decimal); none for anything else or more than 32 bits.
std::optional<std::uint32_t> parseNumber(std::string_view text);
// The digits of a header's H'3FF8' form; none for anything else.
std::optional<std::uint32_t> parseHeaderHex(std::string_view text);

}  // namespace importtext
