#pragma once
// Reads every device of a gputils data folder (header/p*.inc and
// lkr/*_g.lkr, as Debian installs them under /usr/share/gputils) and builds
// the chip records of those that fit a record.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chipdb/chiprecord.h"
#include "skipreason.h"

struct ImportResult {
    // By group, then by chip name.
    std::vector<ChipRecord> records;
    std::size_t devicesSeen = 0;
    // Chip names (PIC18F46K22) with, where it helps, why ("110 options").
    std::map<SkipReason, std::vector<std::string>> skipped;
    std::size_t emptyGroups = 0;
    std::size_t aliasGroups = 0;
    // Files that exist but could not be read.
    std::vector<std::string> unreadable;

    std::size_t skippedCount() const;
};

// A device is a name with a generic linker script <name>_g.lkr or a
// processor header p<name>.inc (or <name>.inc where gputils spells it so,
// as for the PS500).
ImportResult importChips(const std::filesystem::path& gputilsDir);

// The summary the tool prints: devices seen, imported, skipped by reason.
std::string importSummary(const ImportResult& result, bool listNames);
