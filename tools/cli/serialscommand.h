#pragma once
// "serials FILE": what became of the numbers of a serial counter file, told
// from its journal: how many units passed, which failed units' numbers no
// later unit took (unused), and which numbers were taken by a unit that
// never ended (a kill or a power cut cut it off, and its chip, wherever it
// went, may hold the number). It reads the files alone, so it may run
// while a line holds them.

#include "clioptions.h"

class ConsoleOutput;

int runSerials(const CliOptions& options, ConsoleOutput& output);
