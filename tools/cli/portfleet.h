#pragma once
// One command on several programmers at once ("--port COM1,COM2,..."):
// every port in a thread of its own, with its own session, port and link,
// so that one port's failure, hang or unplugging neither stops nor slows
// the others. Each port's report is kept and shown as one block, its lines
// headed by the port, as soon as the port is done; a summary ends the run.
// With --loop every round runs a unit on every port and the operator
// presses Enter between rounds. The exit status is 0 when every port
// passed, else the highest of theirs.

#include <string>
#include <vector>

class ConsoleOutput;
struct CliOptions;
struct CommandPlan;
struct ProductionSetup;

// The command line has been checked (planCommand, setUpProduction) and the
// ports are distinct.
int runFleet(const CliOptions& options, const std::vector<std::string>& ports, const CommandPlan& plan,
             ProductionSetup& production, ConsoleOutput& output);

// The file a port's "read" writes: NAME.LABEL.EXT, LABEL the port's name
// or its device's file name ("image.COM2.hex", "image.ttyUSB0.hex").
std::string portFileName(const std::string& file, const std::string& port);
