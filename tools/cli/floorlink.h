#pragma once
// The production floor a command reaches: its connection text from
// --floor, else from the settings the window keeps ([floor] Connection of
// settings.ini), and this station's name. A password belongs in libpq's
// password file (~/.pgpass): one given on the command line is wiped from
// the program's arguments at once, so "ps" and /proc show it no longer,
// and a warning says where it belongs.

#include <optional>
#include <string>

#include "exitcode.h"

class ConsoleOutput;
struct CliOptions;

// The connection text, or a failure naming where to give one.
std::optional<CliFailure> floorConnectionText(const CliOptions& options, std::string& connection);
// --station, else the host's name.
std::string floorStationName(const CliOptions& options);

// Overwrites, in the process's own argument strings, any password a
// connection text among them carries. Returns whether one was found.
bool wipeFloorPasswords(int argc, char** argv);
