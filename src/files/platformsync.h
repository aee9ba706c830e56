#pragma once
// The two calls that make a rewritten file survive a power cut: the file's
// bytes on the disk before its new name is given, and the folder's entry
// after it. They are the only operating-system calls of the file layer;
// everything else is standard C++ file streams.

#include <filesystem>

namespace platformsync {

// Writes the content of the named file, as the system holds it, to the disk
// and waits for it. False when the file cannot be opened or the disk fails.
bool syncFile(const std::filesystem::path& path);

// Makes the entries of a folder (a rename into it) durable; an empty path
// means the current folder.
bool syncFolder(const std::filesystem::path& folder);

}  // namespace platformsync
