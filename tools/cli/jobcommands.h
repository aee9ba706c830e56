#pragma once
// The commands that run jobs on the programmer device: program, verify,
// read, blank, erase, function, upgrade and version. Each runs the window's
// own job through the job runner, shown on the console, and takes its exit
// status, its JSON and its list of differences from the job's outcome.

#include "clioptions.h"

class ConsoleOutput;

int runDeviceCommand(const CliOptions& options, ConsoleOutput& output);
