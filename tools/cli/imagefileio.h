#pragma once
// Image files of a command through the window's own flows and rules: ".hex"
// for an Intel HEX file of every area, ".bin" for the one area of a chip
// that has a program or a data area but not both.

#include <optional>
#include <string>

#include "exitcode.h"

class ChipSession;
class ConsoleOutput;

// Loads path (UTF-8) into the session's areas. A failure names the file
// and, for a HEX line the codec could not read, the line: "path:12: text".
std::optional<CliFailure> loadImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output);
// Saves the session's image into path, replacing a file there only once
// the new one is complete.
std::optional<CliFailure> saveImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output);
