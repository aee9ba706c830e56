#pragma once
// The enabled, visible and checked state of every main-window command that
// changes while the program runs: at start-up, when a chip is applied, when
// a password is given, after the file commands and as the tool windows come
// and go. The window only mirrors these states into its menu items and tool
// buttons, so the rules are tested without it.

#include <array>
#include <cstddef>
#include <cstdint>

struct ChipRecord;

// The menu items and tool buttons whose state the rules set; an item and
// its button are separate commands because the rules sometimes treat them
// apart.
enum class Command : std::uint8_t {
    kOpenItem, kOpenButton,
    kSaveItem, kSaveButton, kSaveAsItem,
    kClearItem, kClearButton,
    kIdentifierItem, kIdentifierButton,
    kSignatureItem, kSignatureButton,
    kReadItem, kReadButton,
    kBlankCheckItem, kBlankCheckButton,
    kVerifyItem, kVerifyButton,
    kProgramMenu, kProgramAllItem, kProgramProgItem, kProgramDataItem, kProgramIdItem, kProgramConfigItem,
    kProgramAllButton,
    kUserJobItem, kUserJobButton,
    // The additional functions' menu, its items by function number, and the
    // erase button (function 0).
    kFunctionsMenu, kEraseButton,
    kFunction0, kFunction1, kFunction2, kFunction3, kFunction4, kFunction5, kFunction6, kFunction7,
    kFunction8, kFunction9, kFunction10, kFunction11, kFunction12, kFunction13, kFunction14, kFunction15,
    kChipEditorItem, kChipEditorButton,
    kDebugWindowItem, kDebugWindowButton,
    kUpgradeItem, kUpgradeButton,
    kDeviceTestItem, kDeviceTestButton,
    kCount
};

inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(Command::kCount);

// The additional function item of number k (0..15).
constexpr Command funCommand(int k) { return static_cast<Command>(static_cast<int>(Command::kFunction0) + k); }

struct CommandState {
    bool enabled = true;
    bool visible = true;
    // Only the items and buttons of the tool windows are ever checked.
    bool checked = false;
};

// The windows beside the main window whose menu item is checked, and whose
// tool button held down, while they are shown.
enum class ToolWindow : std::uint8_t { kIdentifier, kSignature, kDebug };

class CommandStates {
public:
    CommandState& operator[](Command c) { return m_states[static_cast<std::size_t>(c)]; }
    const CommandState& operator[](Command c) const { return m_states[static_cast<std::size_t>(c)]; }

    void enable(Command c, bool on = true) { (*this)[c].enabled = on; }
    void show(Command c, bool on = true) { (*this)[c].visible = on; }

    // The state the main window's creation leaves: additional functions
    // hidden, saving and the administrative commands disabled, the device
    // test enabled, everything else enabled and visible.
    static CommandStates initial();

    // The chip-dependent commands for a chip being applied. The commands
    // of the additional functions keep their state when the chip is not
    // usable, as do the password-dependent ones always.
    void applyChip(const ChipRecord& chip);

    // The six administrative commands for access level 0, 1 or 2.
    void applyAccessLevel(int level);

    // The window was shown or closed, whichever way: its menu item and its
    // tool button follow.
    void windowShown(ToolWindow window, bool shown);

private:
    std::array<CommandState, kCommandCount> m_states{};
};

// The menu items and tool buttons of the tool windows, the only ones that
// are ever checked.
bool Checkable(Command c);

// Program, data or configuration area present: only then are the file and
// job commands offered.
bool ChipUsable(const ChipRecord& chip);
