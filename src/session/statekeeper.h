#pragma once
// Carries the working state across runs: RestoreState at the main window's
// first showing, SaveState at its close. Neither fails towards its caller;
// what goes wrong is either shown by the host (the port) or silent.

#include <string>
#include <string_view>

#include "chipdb/chiprecord.h"
#include "session/chipsession.h"
#include "session/staterecord.h"

// What the state needs of the main window.
class StateHost {
public:
    virtual ~StateHost() = default;
    // ApplyChip: the chip becomes the session's and the window fits it.
    virtual void applyChip(const ChipRecord& chip) = 0;
    // OpenPort: shows its own message on failure.
    virtual bool openPort(int portNumber) = 0;
    // The stored chip's areas cannot be set up (ChipRecord::areaError); the
    // zero record has been applied instead. The window shows the message
    // under "Ошибка!".
    virtual void rejectedChip(std::string_view message) = 0;
};

// The program-wide state the record is made of and restored into.
struct ShellState {
    // CurrentChip and its memory.
    ChipSession session;
    OperatorSettings settings;
    // Windows-1251, without a trailing separator.
    std::string StartupDirectory;
};

// Both work through the process's working directory, which is also the
// last file dialog's directory: the restore leaves it at the stored one,
// the save at StartupDirectory.
void RestoreState(ShellState& state, StateHost& host);
void SaveState(ShellState& state);

// The part of RestoreState after the file has been read: the chip, its
// configuration words, the working directory, the settings and the port.
// Exposed for the fuzz target, which feeds it arbitrary records.
void ApplyStateRecord(ShellState& state, StateHost& host, const StateRecord& record);

// The record SaveState writes for the state and working directory.
StateRecord BuildStateRecord(ShellState& state, std::string_view directory);
