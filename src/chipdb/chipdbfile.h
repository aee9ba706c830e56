#pragma once
// Whole files of the chip database's tools: read at once, or written through
// a scratch file beside them, so that a failed run leaves the old file whole.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "chipdb/chipdberror.h"
#include "files/filesystem.h"

// An error of the file at path, its text led by the path.
ChipDbError chipFileFailure(ChipDbError::Code code, const std::filesystem::path& path, const std::string& what);

ChipDbError readWholeChipFile(FileSystem& fileSystem, const std::filesystem::path& path, std::string& bytes);
ChipDbError writeWholeChipFile(FileSystem& fileSystem, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);
