#pragma once
// The exit status of brisel18-cli, as scripts and production lines test it.

#include <string>

enum class ExitCode : int {
    kDone = 0,
    // The chip failed: a red line from the device side (verify difference,
    // not blank, ErrorWrite, ErrorRead, a function that failed).
    kChipFailed = 1,
    // Bad usage or bad input: unknown chip or option, bad HEX line, missing file.
    kBadInput = 2,
    // The port or the link failed: cannot open, no answer, channel fault.
    kLinkFailure = 3,
};

// A failure before or around a job, with the text that names what is wrong
// (UTF-8).
struct CliFailure {
    ExitCode code = ExitCode::kBadInput;
    std::string message;
};
