// gpasm assembles a program with chosen configuration options for one chip
// of each core family; the imported chip's configuration model must see
// exactly those options in the words, give the same words back to a HEX
// file, and build the same words when the options are chosen in the editor.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chipdbtestfiles.h"
#include "config/configgrid.h"
#include "image/tworkhexfile.h"
#include "importtestfiles.h"

namespace {

struct Choice {
    const char* field;
    const char* option;
};

struct Case {
    const char* chip;
    const char* source;
    // Every other field must show its erased (all ones) option; options
    // whose default gpasm takes as 0 (FCMEN, IESO of the K22) are chosen.
    std::vector<Choice> chosen;
};

const Case kCases[] = {
    {"PIC12F508", "pic12f508.asm",
     {{"OSC", "XT oscillator"},
      {"WDT", "WDT disabled"},
      {"CP", "Code protection on"},
      {"MCLRE", "GP3/MCLR pin function is digital inp"}}},
    {"PIC16F628A", "pic16f628a.asm",
     {{"FOSC", "INTOSC oscillator: I/O function on RA"},
      {"WDTE", "WDT disabled"},
      {"PWRTE", "PWRT enabled"},
      {"MCLRE", "RA5/MCLR/VPP pin function is digital"},
      {"LVP", "RB4/PGM pin has digital I/O function"},
      {"CP", "0000h to 07FFh code-protected"}}},
    {"PIC16F1827", "pic16f1827.asm",
     {{"FOSC", "INTOSC oscillator: I/O function on CL"},
      {"WDTE", "WDT enabled while running and disable"},
      {"BOREN", "Brown-out Reset controlled by the SB"},
      {"CLKOUTEN", "CLKOUT function is enabled on the"},
      {"IESO", "OFF: Internal/External Switchover mod"},
      {"WRT", "000h to 7FFh write protected, 800h to"},
      {"PLLEN", "4x PLL disabled"},
      {"BORV", "Brown-out Reset Voltage (Vbor), high"},
      {"LVP", "High-voltage on MCLR/VPP must be used"}}},
    {"PIC18F452", "pic18f452.asm",
     {{"OSC", "HS oscillator with PLL enabled/Clock f"},
      {"OSCS", "ON: Oscillator system clock switch op"},
      {"PWRT", "PWRT enabled"},
      {"BORV", "VBOR set to 2.7V"},
      {"WDTPS", "1:16"},
      {"STVR", "Stack Full/Underflow will not cause R"},
      {"CP1", "Block 1 (002000-003FFFh) code protecte"},
      {"WRTB", "Boot Block (000000-0001FFh) write pro"},
      {"EBTR3", "Block 3 (006000-007FFFh) protected f"}}},
    {"PIC18F44K22", "pic18f44k22.asm",
     {{"FOSC", "INTIO67: Internal oscillator block"},
      {"PLLCFG", "Oscillator multiplied by 4"},
      {"FCMEN", "Fail-Safe Clock Monitor disabled"},
      {"IESO", "Oscillator Switchover mode disabled"},
      {"BOREN", "NOSLP: Brown-out Reset enabled in ha"},
      {"WDTEN", "WDT is controlled by SWDTEN bit of t"},
      {"WDTPS", "1:512"},
      {"MCLRE", "RE3 input pin enabled; MCLR disabled"},
      {"LVP", "Single-Supply ICSP disabled"},
      {"XINST", "ON: Instruction set extension and In"},
      {"CPD", "Data EEPROM code-protected"},
      {"EBTRB", "Boot Block (000000-0007FFh) protecte"}}},
};

std::vector<std::string> editorLines(const ChipRecord& chip) {
    std::vector<std::string> lines;
    for (const std::string& line : chip.EditorLines)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

const Choice* chosenFor(const Case& c, const std::string& field) {
    for (const Choice& choice : c.chosen)
        if (field == choice.field) return &choice;
    return nullptr;
}

int fieldNamed(const ConfigGrid& grid, const std::string& name) {
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n)
        if (grid.field(n).prActive() && grid.field(n).prCaption() == name) return n;
    return -1;
}

// Byte address range of the configuration area in the chip's HEX files.
struct ByteRange {
    std::uint32_t first, end;
};
ByteRange configBytes(const ChipRecord& chip) {
    const std::uint32_t perWord = importtest::imageFormat(chip) == TFormatData::fdWord ? 2 : 1;
    return {chip.CfgStart * perWord, (chip.CfgStart + chip.CfgSize) * perWord};
}

class GpasmConfigTest : public testing::TestWithParam<Case> {};

TEST_P(GpasmConfigTest, ModelSelectsTheAssembledOptionsAndWritesTheSameWords) {
    if (!importtest::haveGputils()) GTEST_SKIP() << "gputils is not installed";
    const Case& c = GetParam();
    const auto records = importtest::readTextDatabase(importtest::kImportedDir / "DataChip.txt");
    const ChipRecord* chip = importtest::findChip(records, c.chip);
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(importtest::imageFormat(*chip), TFormatData::fdWord);

    chipdbtest::TempFolder dir;
    const std::string assembled = (dir / "gpasm.hex").string();
    const std::string command =
        "gpasm -q -o '" + assembled + "' '" + (importtest::kAsmDir / c.source).string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ConfigGrid grid;
    const std::vector<std::string> lines = editorLines(*chip);
    ASSERT_TRUE(grid.myInit(chip->CfgStart, chip->CfgSize, lines, chip->CfgMask));
    TWorkHexFile reader;
    reader.prFormatData = importtest::imageFormat(*chip);
    ASSERT_TRUE(reader.myOpenRead(assembled)) << reader.myErrorText();
    DataText block;
    bool outside = false;
    while (reader.myReadBlock(block) && !reader.atEnd()) {
        ASSERT_TRUE(grid.mySaveConfig(block, outside)) << block;
    }
    ASSERT_EQ(reader.errorCode(), 0) << reader.myErrorText();
    reader.myClose();

    std::size_t seen = 0;
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        const ConfigField& field = grid.field(n);
        if (!field.prActive()) continue;
        SCOPED_TRACE(field.prCaption());
        const int selected = field.selected();
        ASSERT_GE(selected, 0) << "no option matches the word";
        if (const Choice* choice = chosenFor(c, field.prCaption())) {
            ++seen;
            EXPECT_EQ(field.prItems()[static_cast<std::size_t>(selected)], choice->option);
        } else {
            const auto fixed = static_cast<std::uint16_t>(~field.keepMask(selected));
            EXPECT_EQ(field.setBits(selected), fixed) << field.prItems()[static_cast<std::size_t>(selected)];
        }
    }
    EXPECT_EQ(seen, c.chosen.size());

    // The words the model hands out, written as a HEX file, carry gpasm's
    // configuration bytes; bytes gpasm leaves out (unimplemented PIC18
    // registers) come back erased.
    const std::string written = (dir / "model.hex").string();
    TWorkHexFile writer;
    writer.prFormatData = importtest::imageFormat(*chip);
    ASSERT_TRUE(writer.myOpenWrite(written)) << writer.myErrorText();
    grid.myPntBegin();
    bool done = false;
    while (!done) {
        const DataText text = grid.myReadConfig(8, done);
        if (text.empty()) continue;
        ASSERT_TRUE(writer.myWriteBlock(text)) << writer.myErrorText();
    }
    ASSERT_TRUE(writer.myClose()) << writer.myErrorText();

    const auto gpasmBytes = importtest::hexFileBytes(assembled);
    const auto modelBytes = importtest::hexFileBytes(written);
    const ByteRange range = configBytes(*chip);
    std::size_t fromGpasm = 0;
    for (std::uint32_t a = range.first; a < range.end; ++a) {
        ASSERT_TRUE(modelBytes.contains(a)) << std::hex << a;
        const auto it = gpasmBytes.find(a);
        if (it != gpasmBytes.end()) ++fromGpasm;
        EXPECT_EQ(modelBytes.at(a), it == gpasmBytes.end() ? 0xFF : it->second) << "byte " << std::hex << a;
    }
    EXPECT_GT(fromGpasm, 0u);
    EXPECT_EQ(modelBytes.size(), range.end - range.first);

    // Choosing the same options in a fresh editor builds gpasm's words on
    // every bit an option describes.
    ConfigGrid editor;
    ASSERT_TRUE(editor.myInit(chip->CfgStart, chip->CfgSize, lines, chip->CfgMask));
    for (const Choice& choice : c.chosen) {
        const int n = fieldNamed(editor, choice.field);
        ASSERT_GE(n, 0) << choice.field;
        const auto& items = editor.field(n).prItems();
        const auto it = std::find(items.begin(), items.end(), choice.option);
        ASSERT_NE(it, items.end()) << choice.option;
        editor.chooseOption(n, static_cast<int>(it - items.begin()));
    }
    for (int row = 0; row < editor.size(); ++row) {
        const std::uint16_t used = editor.usedBits(row);
        EXPECT_EQ(editor.word(row) & used, grid.word(row) & used) << "word " << std::hex << editor.address(row);
    }
}

INSTANTIATE_TEST_SUITE_P(FiveFamilies, GpasmConfigTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.chip); });

}  // namespace
