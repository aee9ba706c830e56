#pragma once
// The window's production log: after a programming job that put a unit at
// stake, the unit's line goes to the log the operator named in the
// settings (JobOptions::logFile), so that a line's record of passed and
// failed units needs nothing from the operator but the file's name.

#include <QString>
#include <string>

#include "ops/joboutcome.h"
#include "ops/jobrequest.h"

struct ChipRecord;

// Where and from what the window programmed a unit.
struct UnitSource {
    std::string port;   // the window's port name, "COM1"
    QString imageFile;  // the file the image was last opened from or saved to; empty: none
};

// Whether the job was a unit's: a programming job that went as far as its
// first step. A job refused or cancelled before that has no report and
// sent nothing, so no unit was at stake; one cancelled on the way left a
// unit half programmed, a failed one.
bool IsUnitJob(JobKind kind, const JobOutcome& outcome);

// Appends the unit's line to options.logFile when it names a log and the
// job was a unit's (IsUnitJob): the chip as "GROUP/CHIP", the image file's
// SHA-256, passed when the job was done, seconds its steps' time, and for a
// failure the failing step and the report's red lines. Returns the
// operator's message (Windows-1251) when the line could not be written,
// empty when it was or when nothing was to be written.
std::string LogProductionUnit(const JobOptions& options, JobKind kind, const JobOutcome& outcome, double seconds,
                              const ChipRecord& chip, const UnitSource& source);
