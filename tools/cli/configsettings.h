#pragma once
// "--set FIELD=OPTION": configuration options chosen by field name and option
// text, applied after the image is loaded, as the operator would pick them
// in the window's field lists.

#include <optional>
#include <string_view>
#include <vector>

#include "clioptions.h"
#include "exitcode.h"

class ConfigGrid;

// Between the options of a field where they are listed. Option texts hold
// spaces, commas and slashes ("INTOSC I/O", "RB3/MCLR functions as RB3,
// MCLR ..."), never a vertical bar.
inline constexpr std::string_view kOptionSeparator = " | ";

// Names and texts compare without regard to letter case. A wrong field
// lists the fields, a wrong option the options of its field.
std::optional<CliFailure> applyConfigSettings(ConfigGrid& grid, const std::vector<ConfigSetting>& settings);
