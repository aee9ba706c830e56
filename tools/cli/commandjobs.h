#pragma once
// A device command's jobs on its open port, run as the command asks, and
// what their outcome adds to the report: the device's version, the verify's
// differences, a wrong chip, the image read saved into readFile.

#include <string>

#include "exitcode.h"

class ChipSession;
class ConsoleOutput;
class DeviceRun;
struct CommandPlan;

ExitCode runCommandJobs(DeviceRun& run, ChipSession& session, const std::string& command, const CommandPlan& plan,
                        const std::string& readFile, ConsoleOutput& output);
