#pragma once
// The commands about the serial ports themselves, which need no chip
// database: "ports" lists the serial devices, the ports "COM1".."COM10"
// that lead to each and whether this user may open it; "doctor" runs every
// check of one port (--port) or of each device listed, and of the access
// passwords, with the cure of each problem.

#include "clioptions.h"

class ConsoleOutput;

int runPorts(const CliOptions& options, ConsoleOutput& output);
// Exit 3 when a port checked cannot be opened (no device, no access, held
// by another process); else 1 when any check found a problem (a slow timer,
// ModemManager, a level on its default password), so that a script can
// stop on it; 0 only when every check passed.
int runDoctor(const CliOptions& options, ConsoleOutput& output);
