#pragma once
// The window's production log: a programming job that puts a unit at stake
// leaves the unit's line in the log the operator named in the settings
// (JobOptions::logFile), so that a line's record of passed and failed units
// needs nothing from the operator but the file's name. The log is opened
// before the job, as the command line opens its log before the first unit:
// taken for this program while the job runs, a torn last line set aside,
// and room for the line set aside on the disk; a log that cannot take the
// line stops the job before its chip is touched.

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ops/joboutcome.h"
#include "ops/jobrequest.h"
#include "production/productionlog.h"

struct ChipRecord;

// Where and from what the window programmed a unit.
struct UnitSource {
    std::string port;   // the window's port name, "COM1"
    QString imageFile;  // the file the image was last opened from or saved to; empty: none
    std::string wordsSha256;  // of the words the job programs (programmedwords.h)
    std::string checksum;     // of the image, four hex digits (session/imagechecksum.h)
    std::optional<std::uint64_t> serial;  // the unit's number, when the units are numbered
};

// The log a job of kind is to write, opened before the job.
struct JobLog {
    // Null when no log is named, the job programs no chip, or the log
    // cannot be opened.
    std::unique_ptr<ProductionLog> log;
    // The operator's message (Windows-1251) when the log cannot take the
    // line: the job must not start.
    std::string refusal;
    // The operator's warning (Windows-1251) when the log ended in a torn
    // line, which was set aside.
    std::string warning;
};
JobLog OpenJobLog(const JobOptions& options, JobKind kind);

// Appends the unit's line when the job put a unit at stake (putsUnitAtStake,
// the unit being the job alone: jobUnit): the chip
// as "GROUP/CHIP", the image file's SHA-256 and that of the words
// programmed, the image's checksum, passed when the job was done,
// seconds its steps' time, and for a failure the failing step and the
// report's red lines. Returns the operator's message (Windows-1251) when
// the line could not be written, empty when it was or when nothing was to
// be written.
std::string LogProductionUnit(ProductionLog& log, JobKind kind, const JobOutcome& outcome, double seconds,
                              const ChipRecord& chip, const UnitSource& source);

class SerialSource;
// Ends the unit's number (source.serial) in serials after its job: passed
// when the job was done, else failed with the failing step and the red
// lines (a job that never reached the chip gives the number back as it
// was). Returns the operator's message (Windows-1251) when that could not
// be recorded, empty when it was.
std::string SettleUnitNumber(SerialSource& serials, JobKind kind, const JobOutcome& outcome, const UnitSource& source);
