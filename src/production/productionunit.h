#pragma once
// One unit of a production line: one chip programmed, and recorded by how
// its last job ended. The command line's unit (runUnit) is the unit's
// serial number (when the line numbers its units) written into the image,
// the programming jobs, then a verify of the whole chip; it passed when
// every job was done, and its number is used up then and given back
// otherwise. The window's unit is a single programming job (jobUnit), so
// that the window's jobs keep their own steps; both are recorded alike.
// Whoever runs the line (one port or several, the command line or the
// window) runs each job its own way through UnitJobs.
//
// What must survive is written before the act it records: the unit's
// number is taken (durably) and room for its log line set aside before
// its chip is touched, and how the unit ended is in the journal and the
// log before runUnit returns, so before anyone can say "pass".

#include <optional>
#include <string>
#include <vector>

#include "ops/joboutcome.h"
#include "ops/jobrequest.h"
#include "production/productionlog.h"
#include "production/serialstamp.h"

class ChipSession;
class SerialSource;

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

// Where a line's units are accounted for, and what their log lines name.
struct UnitRecords {
    SerialSource* numbers = nullptr;   // none: the units are not numbered
    ProductionLog* log = nullptr;      // none: no log
    std::string port;                  // as the operator named it
    std::string chip;                  // "GROUP/NAME", UTF-8
    std::string imageSha256;
};

struct UnitResult {
    // The last job run (the verify, or the job that failed).
    JobOutcome outcome;
    // False when the unit was not started: nothing was sent to its chip,
    // and it has no number and no log line (recordError says why).
    bool started = false;
    bool passed = false;
    std::optional<std::uint64_t> serial;
    double seconds = 0;
    // Why the unit was not started, or why its end could not be recorded
    // (UTF-8); either way the line must stop, for a unit that cannot be
    // accounted for must not be followed by more.
    std::string recordError;
};

UnitResult runUnit(UnitJobs& jobs, ChipSession& session, const UnitPlan& plan, const UnitRecords& records);

// Whether a job put a unit at stake: a programming job that went as far as
// its first step. Every step a job runs begins with its report line, and a
// refusal at the start or a start the operator declined writes none, so
// nothing was sent; a job cancelled on the way left a unit half
// programmed, a failed one.
bool putsUnitAtStake(JobKind kind, const JobOutcome& outcome);
// The unit that one programming job was, passed when the job was done;
// seconds: its steps' time.
UnitResult jobUnit(const JobOutcome& outcome, double seconds);

// The unit's line of the production log: imageSha256 the image file's
// digest, wordsSha256 that of the words programmed (programmedwords.h),
// checksum the image's as the chip maker's tools show it
// (session/imagechecksum.h, four hex digits).
UnitRecord unitRecord(const UnitResult& result, std::string port, std::string chip, std::string imageSha256,
                      std::string wordsSha256, std::string checksum);
