#pragma once
// What a finished job means for the exit status, read from its report: done
// when it ends with "Задание выполнено.", a link failure when a red line is
// one of the link's own failures (the port, no answer, the channel), and
// otherwise a failure of the chip.

#include <vector>

#include "consoledialog.h"
#include "exitcode.h"

ExitCode jobVerdict(const std::vector<ConsoleDialog::Line>& report);
