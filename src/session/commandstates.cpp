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
    {ToolWindow::kIdentifier, Command::kIdentifierItem, Command::kIdentifierButton},
    {ToolWindow::kSignature, Command::kSignatureItem, Command::kSignatureButton},
    {ToolWindow::kDebug, Command::kDebugWindowItem, Command::kDebugWindowButton},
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
    set(s, {Command::kFunctionsMenu, Command::kSaveItem, Command::kSaveAsItem, Command::kSaveButton, Command::kChipEditorItem, Command::kChipEditorButton,
            Command::kDebugWindowItem, Command::kDebugWindowButton, Command::kUpgradeItem, Command::kUpgradeButton},
        false);
    set(s, {Command::kDeviceTestItem, Command::kDeviceTestButton}, true);
    return s;
}

void CommandStates::applyChip(const ChipRecord& chip) {
    using C = Command;
    set(*this, {C::kSignatureItem, C::kIdentifierItem}, false);
    enable(C::kFunctionsMenu, false);
    for (int k = 0; k < 16; ++k) show(funCommand(k), false);
    set(*this, {C::kReadItem, C::kVerifyItem, C::kBlankCheckItem, C::kProgramMenu}, false);
    setVisible(*this, {C::kProgramAllItem, C::kProgramProgItem, C::kProgramDataItem, C::kProgramIdItem, C::kProgramConfigItem}, false);
    set(*this,
        {C::kOpenButton, C::kClearButton, C::kSignatureButton, C::kIdentifierButton, C::kUserJobButton, C::kUserJobItem, C::kProgramAllButton,
         C::kReadButton, C::kBlankCheckButton, C::kVerifyButton, C::kEraseButton, C::kOpenItem, C::kSaveAsItem, C::kSaveItem, C::kSaveButton,
         C::kClearItem},
        false);
    if (!ChipUsable(chip)) return;

    set(*this, {C::kReadItem, C::kVerifyItem, C::kBlankCheckItem, C::kProgramMenu}, true);
    show(C::kProgramAllItem);
    set(*this,
        {C::kOpenButton, C::kClearButton, C::kUserJobButton, C::kUserJobItem, C::kProgramAllButton, C::kReadButton, C::kBlankCheckButton,
         C::kVerifyButton, C::kOpenItem, C::kSaveAsItem, C::kSaveItem, C::kSaveButton, C::kClearItem},
        true);
    if (chip.hasProgArea()) show(C::kProgramProgItem);
    if (chip.hasDataArea()) show(C::kProgramDataItem);
    if (chip.hasCfgArea()) show(C::kProgramConfigItem);
    if (chip.hasIdArea()) {
        enable(C::kIdentifierItem);
        show(C::kProgramIdItem);
        enable(C::kIdentifierButton);
    }
    if (chip.hasSignArea()) set(*this, {C::kSignatureItem, C::kSignatureButton}, true);
    for (int k = 0; k < 16; ++k) {
        if (chip.FunNames[static_cast<std::size_t>(k)].empty()) continue;
        show(funCommand(k));
        enable(C::kFunctionsMenu);
        if (k == 0) enable(C::kEraseButton);
    }
}

void CommandStates::applyAccessLevel(int level) {
    const bool admin = level == 1 || level == 2;
    set(*this, {Command::kChipEditorItem, Command::kChipEditorButton, Command::kUpgradeItem, Command::kUpgradeButton}, admin);
    set(*this, {Command::kDebugWindowItem, Command::kDebugWindowButton}, level == 2);
}

void CommandStates::windowShown(ToolWindow window, bool shown) {
    for (const WindowCommands& w : kWindowCommands) {
        if (w.window != window) continue;
        (*this)[w.item].checked = shown;
        (*this)[w.button].checked = shown;
    }
}
