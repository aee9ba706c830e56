#pragma once
// Carries the working state across runs: RestoreState at the main window's
// first showing, SaveState at its close. Neither fails towards its caller;
// what goes wrong is either shown by the host (the port) or silent.

#include <string>

#include "chipdb/chiprecord.h"
#include "shell/staterecord.h"

class ConfigGrid;

// What the state needs of the main window.
class StateHost {
public:
    virtual ~StateHost() = default;
    // ApplyChip of the current chip.
    virtual void applyChip(const ChipRecord& chip) = 0;
    // The configuration grid, set up for the applied chip.
    virtual ConfigGrid& configGrid() = 0;
    // OpenPort: shows its own message on failure.
    virtual bool openPort(int portNumber) = 0;
};

// The program-wide state the record is made of and restored into.
struct ShellState {
    ChipRecord CurrentChip;
    OperatorSettings settings;
    // Windows-1251, without a trailing separator.
    std::string StartupDirectory;
};

void RestoreState(ShellState& state, StateHost& host);
void SaveState(const ShellState& state, StateHost& host);
