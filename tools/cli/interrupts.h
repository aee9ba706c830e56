#pragma once
// SIGINT (Ctrl+C) and SIGTERM are the operator's "Отмена": the job under way
// ends as a cancelled job does (the device gets its "stop", the report its
// last line) and the program then exits 128 + the signal's number. The
// handlers only note the signal; the event pump and the operator's turns
// read the note where a job can act on it. A second signal of the same kind
// ends the program at once, by the system's default action.

#include "exitcode.h"

namespace interrupts {

// Installs the handlers; once, before anything can wait.
void install();

// The number of the first signal caught, 0 while none was.
int received();

// After the first signal: any further SIGINT or SIGTERM ends the program
// at once, whichever came first. Not for the handler itself: it runs in the
// program's own course.
void endOnNext();

// The exit status of a run the signal stopped: 130 for SIGINT, 143 for
// SIGTERM; code itself when no signal came.
ExitCode exitCodeAfter(ExitCode code);

}  // namespace interrupts
