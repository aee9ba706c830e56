#include "session/commandstates.h"

#include <initializer_list>

#include "chipdb/chiprecord.h"

namespace {
void set(CommandStates& s, std::initializer_list<Command> commands, bool enabled) {
    for (const Command c : commands) s.enable(c, enabled);
}
void setVisible(CommandStates& s, std::initializer_list<Command> commands, bool visible) {
    for (const Command c : commands) s.show(c, visible);
}

// The menu item and tool button of each tool window.
struct WindowCommands {
    ToolWindow window;
    Command item;
    Command button;
};
constexpr WindowCommands kWindowCommands[] = {
    {ToolWindow::kIdentifier, Command::N16, Command::ToolButton7},
    {ToolWindow::kSignature, Command::N15, Command::ToolButton6},
    {ToolWindow::kDebug, Command::N17, Command::ToolButton18},
};
}  // namespace

bool Checkable(Command c) {
    for (const WindowCommands& w : kWindowCommands)
        if (c == w.item || c == w.button) return true;
    return false;
}

bool ChipUsable(const ChipRecord& chip) { return chip.ProgSize != 0 || chip.DataSize != 0 || chip.CfgSize != 0; }

CommandStates CommandStates::initial() {
    CommandStates s;
    for (int k = 0; k < 16; ++k) s.show(funCommand(k), false);
    set(s, {Command::DopFun, Command::N3, Command::N22, Command::ToolButton2, Command::N10, Command::ToolButton17,
            Command::N17, Command::ToolButton18, Command::N20, Command::ToolButton20},
        false);
    set(s, {Command::N19, Command::ToolButton19}, true);
    return s;
}

void CommandStates::applyChip(const ChipRecord& chip) {
    using C = Command;
    set(*this, {C::N15, C::N16}, false);
    enable(C::DopFun, false);
    for (int k = 0; k < 16; ++k) show(funCommand(k), false);
    set(*this, {C::NRead, C::NVerif, C::NBlank, C::NProg}, false);
    setVisible(*this, {C::NProgAll, C::NProgP, C::NProgD, C::NProgI, C::NProgC}, false);
    set(*this,
        {C::ToolButton1, C::ToolButton3, C::ToolButton6, C::ToolButton7, C::ToolButton9, C::F51, C::ToolButton10,
         C::ToolButton11, C::ToolButton12, C::ToolButton13, C::ToolButton14, C::N2, C::N22, C::N3, C::ToolButton2,
         C::N25},
        false);
    if (!ChipUsable(chip)) return;

    set(*this, {C::NRead, C::NVerif, C::NBlank, C::NProg}, true);
    show(C::NProgAll);
    set(*this,
        {C::ToolButton1, C::ToolButton3, C::ToolButton9, C::F51, C::ToolButton10, C::ToolButton11, C::ToolButton12,
         C::ToolButton13, C::N2, C::N22, C::N3, C::ToolButton2, C::N25},
        true);
    if (chip.hasProgArea()) show(C::NProgP);
    if (chip.hasDataArea()) show(C::NProgD);
    if (chip.hasCfgArea()) show(C::NProgC);
    if (chip.hasIdArea()) {
        enable(C::N16);
        show(C::NProgI);
        enable(C::ToolButton7);
    }
    if (chip.hasSignArea()) set(*this, {C::N15, C::ToolButton6}, true);
    for (int k = 0; k < 16; ++k) {
        if (chip.FunNames[static_cast<std::size_t>(k)].empty()) continue;
        show(funCommand(k));
        enable(C::DopFun);
        if (k == 0) enable(C::ToolButton14);
    }
}

void CommandStates::applyAccessLevel(int level) {
    const bool admin = level == 1 || level == 2;
    set(*this, {Command::N10, Command::ToolButton17, Command::N20, Command::ToolButton20}, admin);
    set(*this, {Command::N17, Command::ToolButton18}, level == 2);
}

void CommandStates::windowShown(ToolWindow window, bool shown) {
    for (const WindowCommands& w : kWindowCommands) {
        if (w.window != window) continue;
        (*this)[w.item].checked = shown;
        (*this)[w.button].checked = shown;
    }
}
