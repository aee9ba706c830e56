#pragma once
// The exit status of brisel18-cli, as scripts and production lines test it.

#include <string>

#include "ops/joboutcome.h"

enum class ExitCode : int {
    kDone = 0,
    // The chip failed: a red line from the device side (verify difference,
    // not blank, ErrorWrite, ErrorRead, a function that failed).
    kChipFailed = 1,
    // "doctor": a check found a problem, something to set right before a
    // job. The same status as a failed chip, so that a script that stops on
    // anything but 0 stops here too.
    kCheckFailed = 1,
    // Bad usage or bad input: unknown chip or option, bad HEX line, missing
    // file, a job the chip does not admit.
    kBadInput = 2,
    // The port or the link failed: cannot open, no answer, channel fault.
    kLinkFailure = 3,
    // The job was cancelled. 128 + SIGINT: a shell reports a command that
    // Ctrl+C stopped so, and a script tells it from the job's own failures.
    kCancelled = 130,
    // The job was cancelled by SIGTERM (128 + 15), as a supervisor or
    // "kill" stops a command.
    kTerminated = 143,
};

// What a job's outcome means for the exit status.
constexpr ExitCode exitCodeOf(JobStatus status) {
    switch (status) {
        case JobStatus::kDone: return ExitCode::kDone;
        case JobStatus::kChipFailure: return ExitCode::kChipFailed;
        case JobStatus::kLinkFailure: return ExitCode::kLinkFailure;
        case JobStatus::kCancelled: return ExitCode::kCancelled;
        // Refused before anything was sent: the command asked for a job the
        // chip it named cannot take.
        case JobStatus::kRefused: return ExitCode::kBadInput;
    }
    return ExitCode::kChipFailed;
}

// A failure before or around a job, with the text that names what is wrong
// (UTF-8).
struct CliFailure {
    ExitCode code = ExitCode::kBadInput;
    std::string message;
};
