#pragma once
// Whole-file conversions between the database file "DataChip.cfg" and its
// text form (chipdbtext.h). Output files are written through a scratch file
// beside them, so a failed run leaves the old output whole.

#include <filesystem>
#include <vector>

#include "chipdb/chipdberror.h"
#include "chipdb/chiprecord.h"
#include "files/filesystem.h"

// Every record of a database file; a file that is not whole records is
// refused rather than cut.
ChipDbError readChipRecords(FileSystem& fileSystem, const std::filesystem::path& path,
                            std::vector<ChipRecord>& records);
ChipDbError writeChipRecords(FileSystem& fileSystem, const std::filesystem::path& path,
                             const std::vector<ChipRecord>& records);

ChipDbError dumpChipDatabase(FileSystem& fileSystem, const std::filesystem::path& database,
                             const std::filesystem::path& text);
ChipDbError buildChipDatabase(FileSystem& fileSystem, const std::filesystem::path& text,
                              const std::filesystem::path& database);
