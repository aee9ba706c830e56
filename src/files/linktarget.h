#pragma once
// The file a path names once its symbolic links are followed. A file that
// is rewritten or appended to through a link must be the one the link
// names: replacing the link with a plain file would leave the named file
// behind with its old content, for the next reader to take as current.

#include <filesystem>

// path itself when it is no link; else the file the chain of links leads
// to, whether that file exists yet or not, so that writing through a
// dangling link makes the file it names. A chain longer than the kernel
// follows (a loop) gives path unchanged.
std::filesystem::path linkTarget(const std::filesystem::path& path);
