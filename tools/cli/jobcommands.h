#pragma once
// The commands that run jobs on the programmer device: program, verify,
// read, blank, erase, function, upgrade and version. Each runs the window's
// own job through the job runner, with the console as its dialog.

#include "clioptions.h"

class ConsoleOutput;

int runDeviceCommand(const CliOptions& options, ConsoleOutput& output);
