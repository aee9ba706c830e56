#pragma once
// The main window's commands on screen: its menu items and tool buttons,
// built from one table of commands and wired to the window's handlers, and
// the one place where the states of CommandStates reach them.

#include <array>

#include "session/commandstates.h"

class QAction;
class QMenuBar;
class QToolBar;
class MainWindow;
struct ChipRecord;

class MainCommands {
public:
    // Fills menuBar and toolBar; the actions are children of form, which
    // outlives this object.
    MainCommands(MainWindow& form, QMenuBar& menuBar, QToolBar& toolBar);

    // The menu item or tool button of a command with a state of its own.
    QAction* action(Command command) const { return m_actions[static_cast<std::size_t>(command)]; }

    // Every item and button takes its enabled, visible and checked state.
    void mirror(const CommandStates& states);
    // The additional functions the chip names take its captions, under
    // which their jobs run; the others keep theirs.
    void nameFunctions(const ChipRecord& chip);

private:
    std::array<QAction*, kCommandCount> m_actions{};
};
