#pragma once
// "--set FIELD=OPTION": configuration options chosen by field name and option
// text, applied after the image is loaded, as the operator would pick them
// in the window's field lists.

#include <optional>
#include <vector>

#include "clioptions.h"
#include "exitcode.h"

class ConfigGrid;

// Names and texts compare without regard to letter case. A wrong field
// lists the fields, a wrong option the options of its field.
std::optional<CliFailure> applyConfigSettings(ConfigGrid& grid, const std::vector<ConfigSetting>& settings);
