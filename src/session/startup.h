#pragma once
// The part of the main window's creation that can stop the program: loading
// the chip database from the start-up directory, with the first-run offer
// to create an empty database file.

#include <string_view>

class ChipSession;
class ChipStore;
class OperatorMessages;

enum class StartupOutcome { kContinue, kQuit };

// Loads "DataChip.cfg" of startupDirectory into the store. When that fails
// the operator may have an empty file created (the program goes on with no
// chips) or quit. A file that exists but cannot be read is never replaced:
// the program then ends after saying so, leaving the file as it is.
StartupOutcome LoadChipDatabase(ChipStore& store, std::string_view startupDirectory, OperatorMessages& messages);

// The facts file beside the database of startupDirectory into the session.
// A damaged file is said as a warning and leaves the chips without facts:
// the program works as it would without the file.
void LoadChipFacts(ChipSession& session, std::string_view startupDirectory, OperatorMessages& messages);
