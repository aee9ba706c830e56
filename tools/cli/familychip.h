#pragma once
// --chip auto: the chip in the socket, told by its device ID within the
// family the command line names, made the session's chip before the
// command's own job runs.

#include <optional>
#include <string>

#include "exitcode.h"

class ChipSession;
class ConsoleOutput;
class DeviceRun;
struct CliOptions;
struct CommandPlan;

// Reads the device ID with each of the family's entries in turn (never
// another family's) until one names chips of the family; exactly one must
// be named. That chip becomes the session's and the plan's, with what the
// command needs of it: the image of "verify" loaded and its --set choices
// made, the file of "read" checked. An ID that names no chip of the family
// is a chip failure, one that names several a usage failure naming them.
std::optional<CliFailure> pickFamilyChip(DeviceRun& run, ChipSession& session, const CliOptions& options,
                                         CommandPlan& plan, ConsoleOutput& output);
