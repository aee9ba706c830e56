#pragma once
// One chip database made of several: every record of the first file, then
// the records of each later file whose chip is not in the result yet. The
// program's own database is the starter chips with their Russian texts and
// the service record, completed by the chips imported from gputils.

#include <cstddef>
#include <filesystem>
#include <span>
#include <vector>

#include "chipdb/chipdberror.h"
#include "chipdb/chiprecord.h"
#include "files/filesystem.h"

struct ChipDbMerge {
    std::vector<ChipRecord> records;
    std::size_t skipped = 0;  // records of later sources whose chip was there
};

// A later record is skipped when its chip name is already in the result,
// whatever its group: the chip selection finds a chip by its pair, and the
// operator must not meet one chip under two groups.
ChipDbMerge mergeChipRecords(std::span<const std::vector<ChipRecord>> sources);

// Empty when the chip database store can list every record (at most 256
// groups, at most 1024 chips a group); otherwise what is over, in UTF-8.
std::string chipDbLimitError(const std::vector<ChipRecord>& records);

// Reads every input, merges them and writes the output through a scratch
// file; nothing is written when an input cannot be read or the result is
// over the limits.
ChipDbError mergeChipDatabases(FileSystem& fileSystem, const std::filesystem::path& output,
                               std::span<const std::filesystem::path> inputs, ChipDbMerge* result = nullptr);
