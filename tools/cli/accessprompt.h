#pragma once
// The level 1 password that the window asks before the firmware upgrade,
// asked here as well: read from the terminal without echo, or as one line
// from a pipe.

#include <optional>
#include <string>

#include "exitcode.h"

// nullopt when the entry opens level 1 or 2, else why not.
std::optional<CliFailure> checkUpgradeAccess();
