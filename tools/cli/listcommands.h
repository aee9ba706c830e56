#pragma once
// The commands that only read the chip database: "chips" and "info".

#include "clioptions.h"

class ConsoleOutput;

int runChips(const CliOptions& options, ConsoleOutput& output);
int runInfo(const CliOptions& options, ConsoleOutput& output);
