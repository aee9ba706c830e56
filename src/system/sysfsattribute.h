#pragma once
// One value of the kernel's sysfs (or of a file that plays it in a test):
// a short text on one line, read and written whole.

#include <optional>
#include <string>

// The first line without its line end and surrounding blanks; nullopt when
// the file cannot be read.
std::optional<std::string> readAttribute(const std::string& path);
// Writes value in one write, as sysfs wants it. False with the system's
// reason when the file cannot be opened or the kernel refuses the value.
bool writeAttribute(const std::string& path, const std::string& value, std::string& error);
