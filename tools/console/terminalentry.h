#pragma once
// Secret entries read from standard input: typed at a terminal without
// echo, or taken as they come from a pipe or a file, so that a script can
// hand a password over as well as a person can.

#include <optional>
#include <string>
#include <string_view>

// Whether standard input is a terminal, that is whether a person types.
bool inputIsTerminal();

// One line of standard input, without its LF or CR LF end. At a terminal
// the prompt goes to standard error first and the echo is off while the
// line is typed (a line break follows on standard error, as the typed one
// was not shown); from a pipe nothing is printed. nullopt at the end of the
// input. A signal that would end the program (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) while the echo is off ends the entry: the echo comes back
// first, then the signal takes the program's own course (nullopt, should
// the program go on).
std::optional<std::string> readHiddenLine(std::string_view prompt);
