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
// and, for a HEX line the codec could not read, the line: "path:12: text";
// a folder, a named pipe or a device in the file's place is named as such.
// Once loaded, an image that cannot be right is refused: a file without
// any data, or one with words that fall outside every area of the chip
// (the count and the lowest address of them). With force it is used all
// the same and the refusal becomes a warning. verb names what would be
// done with the image ("program", "verify").
std::optional<CliFailure> loadImageFile(ChipSession& session, const std::string& path, bool force,
                                        const std::string& verb, ConsoleOutput& output);

// Whether the session's image could be saved into path (UTF-8), checked
// before the device is asked for it: the extension the chip admits, a
// folder that exists and takes new files, no folder or device in the
// file's place, and room on the disk for the largest file the chip gives.
// A symbolic link is checked as the file it leads to, which the save
// replaces.
std::optional<CliFailure> checkSavePath(const ChipSession& session, const std::string& path);

// Saves the session's image into path, replacing a file there only once
// the new one is complete. Should that fail, the image is kept in a file
// beside it or in the temporary folder, and the failure names that file.
std::optional<CliFailure> saveImageFile(ChipSession& session, const std::string& path, ConsoleOutput& output);
