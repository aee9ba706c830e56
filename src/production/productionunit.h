#pragma once
// One unit of a production line: the unit's serial number (when the line
// numbers its units) written into the image, the programming jobs, then a
// verify of the whole chip. The unit passed when every job was done; its
// number is used up then and given back otherwise. Whoever runs the line
// (one port or several, the command line or the window) runs each job its
// own way through UnitJobs.

#include <optional>
#include <string>
#include <vector>

#include "ops/joboutcome.h"
#include "ops/jobrequest.h"
#include "production/productionlog.h"
#include "production/serialstamp.h"

class ChipSession;
class SerialNumbers;

class UnitJobs {
public:
    virtual ~UnitJobs() = default;
    virtual JobOutcome run(const JobRequest& request) = 0;
};

struct UnitPlan {
    std::vector<JobRequest> program;
    // Where the number goes; only with numbers to give.
    std::optional<SerialStamp> stamp;
};

struct UnitResult {
    // The last job run (the verify, or the job that failed).
    JobOutcome outcome;
    bool passed = false;
    std::optional<std::uint64_t> serial;
    double seconds = 0;
    // Why the unit was not started, or its number not recorded (UTF-8);
    // a unit whose numbers ran out is not passed.
    std::string serialError;
};

UnitResult runUnit(UnitJobs& jobs, ChipSession& session, const UnitPlan& plan, SerialNumbers* numbers);

// The unit's line of the production log.
UnitRecord unitRecord(const UnitResult& result, std::string port, std::string chip, std::string imageSha256);
