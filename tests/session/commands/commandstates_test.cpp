#include "session/commandstates.h"

#include <gtest/gtest.h>

#include "chipdb/chiprecord.h"

namespace {
ChipRecord chipWith(std::uint32_t prog, std::uint32_t data, std::uint8_t id, std::uint8_t sign, std::uint8_t cfg) {
    ChipRecord chip;
    chip.ChipName = "X";
    chip.ProgSize = prog;
    chip.ProgMask = 0x3FFF;
    chip.DataSize = data;
    chip.DataMask = 0xFF;
    chip.IdSize = id;
    chip.SignSize = sign;
    chip.CfgSize = cfg;
    return chip;
}

bool on(const CommandStates& s, Command c) { return s[c].enabled; }
bool shown(const CommandStates& s, Command c) { return s[c].visible; }
}  // namespace

TEST(CommandStates, StartUpLocksSavingAndAdministrationAndHidesFunctions) {
    const CommandStates s = CommandStates::initial();
    for (Command c : {Command::kSaveItem, Command::kSaveAsItem, Command::kSaveButton, Command::kFunctionsMenu, Command::kChipEditorItem,
                      Command::kChipEditorButton, Command::kDebugWindowItem, Command::kDebugWindowButton, Command::kUpgradeItem, Command::kUpgradeButton})
        EXPECT_FALSE(on(s, c)) << static_cast<int>(c);
    EXPECT_TRUE(on(s, Command::kDeviceTestItem));
    EXPECT_TRUE(on(s, Command::kDeviceTestButton));
    for (int k = 0; k < 16; ++k) EXPECT_FALSE(shown(s, funCommand(k)));
}

TEST(CommandStates, AreasDecideWhichProgrammingItemsAndWindowsAreOffered) {
    struct Case {
        const char* name;
        ChipRecord chip;
        bool usable, progP, progD, progI, progC, ind, sign;
    };
    const Case cases[] = {
        {"data only", chipWith(0, 64, 0, 0, 0), true, false, true, false, false, false, false},
        {"configuration only", chipWith(0, 0, 0, 0, 1), true, false, false, false, true, false, false},
        {"identifier and signature only", chipWith(0, 0, 4, 1, 0), false, false, false, false, false, false, false},
        {"everything", chipWith(0x2000, 256, 4, 1, 1), true, true, true, true, true, true, true},
        // A size read as negative is no area, but still makes the chip usable.
        {"negative program size", chipWith(0x80000000u, 0, 0, 0, 1), true, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandStates s = CommandStates::initial();
        s.applyChip(c.chip);
        EXPECT_EQ(on(s, Command::kReadItem), c.usable);
        EXPECT_EQ(on(s, Command::kOpenItem), c.usable);
        EXPECT_EQ(on(s, Command::kSaveItem), c.usable);
        EXPECT_EQ(shown(s, Command::kProgramAllItem), c.usable);
        EXPECT_EQ(shown(s, Command::kProgramProgItem), c.progP);
        EXPECT_EQ(shown(s, Command::kProgramDataItem), c.progD);
        EXPECT_EQ(shown(s, Command::kProgramIdItem), c.progI);
        EXPECT_EQ(shown(s, Command::kProgramConfigItem), c.progC);
        EXPECT_EQ(on(s, Command::kIdentifierItem), c.ind);
        EXPECT_EQ(on(s, Command::kIdentifierButton), c.ind);
        EXPECT_EQ(on(s, Command::kSignatureItem), c.sign);
        EXPECT_EQ(on(s, Command::kSignatureButton), c.sign);
    }
}

TEST(CommandStates, OnlyNamedFunctionsAreShownAndEraseNeedsTheFirst) {
    ChipRecord chip = chipWith(0x400, 0, 0, 0, 1);
    chip.FunNames[3] = "Fun three";
    CommandStates s = CommandStates::initial();
    s.applyChip(chip);
    EXPECT_TRUE(on(s, Command::kFunctionsMenu));
    EXPECT_TRUE(shown(s, funCommand(3)));
    EXPECT_FALSE(shown(s, funCommand(0)));
    EXPECT_FALSE(on(s, Command::kEraseButton));

    chip.FunNames[0] = "Erase";
    s.applyChip(chip);
    EXPECT_TRUE(on(s, Command::kEraseButton));
    // Another chip without functions hides them again.
    s.applyChip(chipWith(0x400, 0, 0, 0, 0));
    EXPECT_FALSE(shown(s, funCommand(0)));
    EXPECT_FALSE(on(s, Command::kFunctionsMenu));
}

TEST(CommandStates, EachAccessLevelSetsAllSixCommands) {
    struct Case {
        int level;
        bool editor, debug;
    };
    CommandStates s = CommandStates::initial();
    for (const Case c : {Case{2, true, true}, Case{1, true, false}, Case{0, false, false}, Case{2, true, true},
                         Case{0, false, false}}) {
        s.applyAccessLevel(c.level);
        EXPECT_EQ(on(s, Command::kChipEditorItem), c.editor);
        EXPECT_EQ(on(s, Command::kChipEditorButton), c.editor);
        EXPECT_EQ(on(s, Command::kUpgradeItem), c.editor);
        EXPECT_EQ(on(s, Command::kUpgradeButton), c.editor);
        EXPECT_EQ(on(s, Command::kDebugWindowItem), c.debug);
        EXPECT_EQ(on(s, Command::kDebugWindowButton), c.debug);
    }
}

TEST(CommandStates, EachToolWindowChecksItsOwnItemAndButtonOnly) {
    struct Case {
        ToolWindow window;
        Command item, button;
    };
    const Case cases[] = {
        {ToolWindow::kIdentifier, Command::kIdentifierItem, Command::kIdentifierButton},
        {ToolWindow::kSignature, Command::kSignatureItem, Command::kSignatureButton},
        {ToolWindow::kDebug, Command::kDebugWindowItem, Command::kDebugWindowButton},
    };
    const auto checkedCount = [](const CommandStates& s) {
        int n = 0;
        for (std::size_t i = 0; i < kCommandCount; ++i) n += s[static_cast<Command>(i)].checked ? 1 : 0;
        return n;
    };
    int checkable = 0;
    for (std::size_t i = 0; i < kCommandCount; ++i) checkable += Checkable(static_cast<Command>(i)) ? 1 : 0;
    EXPECT_EQ(checkable, 6);
    CommandStates s = CommandStates::initial();
    EXPECT_EQ(checkedCount(s), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.window));
        EXPECT_TRUE(Checkable(c.item));
        EXPECT_TRUE(Checkable(c.button));
        s.windowShown(c.window, true);
        EXPECT_TRUE(s[c.item].checked);
        EXPECT_TRUE(s[c.button].checked);
        EXPECT_EQ(checkedCount(s), 2);
        // Neither a chip nor a password touches what the window's showing says.
        s.applyChip(chipWith(0x400, 0, 0, 0, 1));
        s.applyAccessLevel(0);
        EXPECT_EQ(checkedCount(s), 2);
        s.windowShown(c.window, false);
        EXPECT_EQ(checkedCount(s), 0);
    }
}
