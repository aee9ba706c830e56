#pragma once
// "test" and "testmir": the window's direct and mirror tests of the serial
// channel, with the same field checks and message lines.

#include "clioptions.h"

class ConsoleOutput;

int runChannelTestCommand(const CliOptions& options, ConsoleOutput& output);
