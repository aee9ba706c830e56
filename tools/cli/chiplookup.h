#pragma once
// Finding the chip a command names in the chip database and making it the
// current chip.

#include <optional>
#include <string>

#include "chipdb/chiprecord.h"
#include "exitcode.h"

class ChipSession;
class ChipStore;

// Loads the database (path UTF-8); a failure names the file.
std::optional<CliFailure> loadDatabase(ChipStore& store, const std::string& path);

// The facts file beside the database (path UTF-8) into the session; none
// there is no failure, a damaged one is.
std::optional<CliFailure> loadChipFacts(ChipSession& session, const std::string& databasePath);

// name is NAME or GROUP/NAME (UTF-8, letter case as stored). A name found in
// several groups is refused with the GROUP/NAME forms to choose from.
struct ChipLookup {
    ChipRecord record;
    std::optional<CliFailure> failure;
};
ChipLookup findChip(ChipStore& store, const std::string& name);

// Makes record the session's current chip. A record whose areas cannot be
// set up is refused with the session's texts, name (UTF-8) naming it.
std::optional<CliFailure> applyFoundChip(ChipSession& session, const ChipRecord& record, const std::string& name);
