#pragma once
// The CSV of the production files (RFC 4180): a field is quoted when it
// holds a comma, a quote or a line break, a quote inside doubled.

#include <string>
#include <string_view>
#include <vector>

std::string csvField(std::string_view text);

// The fields of one line (without its line end), quotes undone.
std::vector<std::string> csvFields(std::string_view line);
