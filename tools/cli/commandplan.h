#pragma once
// Everything of a device command that the command line can get wrong,
// checked before any port is opened, so nothing the operator mistyped
// reaches a chip: the chip database and the chip, the jobs the command
// asks for and whether the chip admits them, the read target, the image
// and its configuration choices. The session then holds the chip and the
// image the jobs need; each port of a run makes its own.

#include <optional>
#include <string>
#include <vector>

#include "exitcode.h"
#include "ops/jobrequest.h"
#include "session/chipdetection.h"

class ChipSession;
class ConsoleOutput;
struct CliOptions;

struct CommandPlan {
    std::vector<JobRequest> requests;
    std::string chipName;  // GROUP/NAME, UTF-8; empty for "version"
    // --chip auto: the family whose device IDs tell the chip, which is
    // picked once the port is open (familychip.h); the session holds the
    // family's first entry until then.
    std::optional<FamilyDetection> family;
    std::string familyName;  // Windows-1251, as the database names the group
};

std::optional<CliFailure> planCommand(const CliOptions& options, ChipSession& session, ConsoleOutput& output,
                                      CommandPlan& plan);
