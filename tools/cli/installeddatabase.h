#pragma once
// The chip database of an installed brisel18-cli. Without --db it reads
// "DataChip.cfg" in the current folder, as the window run from its build
// folder does. Installed, the window keeps its database in the user's data
// folder; a brisel18-cli started where there is none uses that one, or the
// installed chip library before the window's first run.

#include "clioptions.h"

void useInstalledDatabase(CliOptions& options);
