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
#include "image/intelhexfile.h"
#include "importtestfiles.h"
#include "text/cp1251.h"

namespace {

// Both strings are compared whole with the captions and options of the grid, so they must be
// spelled exactly as the imported record's editor lines give them.
struct Choice {
    const char* field;
    std::string_view option;  // Windows-1251
};

// The choices must agree with the configuration the assembler source sets; a change to one needs
// the same change in the other. The chip name finds the database record and also names the test,
// so it must be unique and hold only letters, digits or underscores.
struct Case {
    const char* chip;
    const char* source;
    // Every other field must show its erased (all ones) option; options
    // whose default gpasm takes as 0 (FCMEN, IESO of the K22) are chosen.
    std::vector<Choice> chosen;
};

const Case kCases[] = {
    {"PIC12F508", "pic12f508.asm",
     {{"OSC", "XT"},
      {"WDT", "Выкл"_w},
      {"CP", "Вкл"_w},
      {"MCLRE", "Выкл"_w}}},
    {"PIC16F628A", "pic16f628a.asm",
     {{"FOSC", "INTOSCIO"},
      {"WDTE", "Выкл"_w},
      {"PWRTE", "Вкл"_w},
      {"MCLRE", "Выкл"_w},
      {"LVP", "Выкл"_w},
      {"CP", "Вкл"_w}}},
    {"PIC16F1827", "pic16f1827.asm",
     {{"FOSC", "INTOSC"},
      {"WDTE", "NSLEEP"},
      {"BOREN", "SBODEN"},
      {"CLKOUTEN", "Вкл"_w},
      {"IESO", "Выкл"_w},
      {"WRT", "HALF 000h-7FFh"},
      {"PLLEN", "Выкл"_w},
      {"BORV", "HI"},
      {"LVP", "Выкл"_w}}},
    {"PIC18F452", "pic18f452.asm",
     {{"OSC", "HSPLL"},
      {"OSCS", "Вкл"_w},
      {"PWRT", "Вкл"_w},
      {"BORV", "2.7V"},
      {"WDTPS", "1:16"},
      {"STVR", "Выкл"_w},
      {"CP1", "Вкл"_w},
      {"WRTB", "Вкл"_w},
      {"EBTR3", "Вкл"_w}}},
    {"PIC18F44K22", "pic18f44k22.asm",
     {{"FOSC", "INTIO67"},
      {"PLLCFG", "Вкл"_w},
      {"FCMEN", "Выкл"_w},
      {"IESO", "Выкл"_w},
      {"BOREN", "NOSLP"},
      {"WDTEN", "SWON"},
      {"WDTPS", "1:512"},
      {"MCLRE", "INTMCLR"},
      {"LVP", "Выкл"_w},
      {"XINST", "Вкл"_w},
      {"CPD", "Вкл"_w},
      {"EBTRB", "Вкл"_w}}},
};

// The record's unused editor lines are empty strings; they are dropped here so that setUp gets
// only lines that describe options.
std::vector<std::string> editorLines(const ChipRecord& chip) {
    std::vector<std::string> lines;
    for (const std::string& line : chip.EditorLines)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// Null means that the case chooses nothing for this field, which the test takes as a demand for
// its erased option. The pointer leads into c.chosen and lives no longer than the case.
const Choice* chosenFor(const Case& c, const std::string& field) {
    for (const Choice& choice : c.chosen)
        if (field == choice.field) return &choice;
    return nullptr;
}

// Fields without options are passed over, and the first match wins. The result is -1 when no field
// has the caption, so check it before using it as an index.
int fieldNamed(const ConfigGrid& grid, const std::string& name) {
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n)
        if (grid.field(n).hasOptions() && grid.field(n).caption() == name) return n;
    return -1;
}

// Byte address range of the configuration area in the chip's HEX files.
struct ByteRange {
    // The end is exclusive: it is the first byte after the area.
    std::uint32_t first, end;
};
ByteRange configBytes(const ChipRecord& chip) {
    // The record counts words, but a word-format HEX file counts bytes, so both bounds are
    // doubled. A one-word area at 2007 hex becomes bytes 400E and 400F, with 4010 as the end.
    const std::uint32_t perWord = importtest::imageFormat(chip) == HexWordFormat::kWord ? 2 : 1;
    return {chip.CfgStart * perWord, (chip.CfgStart + chip.CfgSize) * perWord};
}

// Each case runs in three steps: gpasm's HEX file fills one grid, that grid is written back to a
// second HEX file, and a second grid gets the same options by choice. The first grid is the
// reference for the last step, so it must stay unchanged once filled.
class GpasmConfigTest : public testing::TestWithParam<Case> {};

TEST_P(GpasmConfigTest, ModelSelectsTheAssembledOptionsAndWritesTheSameWords) {
    if (!importtest::haveGputils()) GTEST_SKIP() << "gputils is not installed";
    const Case& c = GetParam();
    const auto records = importtest::readTextDatabase(importtest::kImportedDir / "DataChip.txt");
    const ChipRecord* chip = importtest::findChip(records, c.chip);
    ASSERT_NE(chip, nullptr);
    ASSERT_EQ(importtest::imageFormat(*chip), HexWordFormat::kWord);

    chipdbtest::TempFolder dir;
    const std::string assembled = (dir / "gpasm.hex").string();
    // The quotes keep paths with spaces whole. gpasm's own messages are discarded, so the failing
    // command is printed instead, ready to be run by hand.
    const std::string command =
        "gpasm -q -o '" + assembled + "' '" + (importtest::kAsmDir / c.source).string() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ConfigGrid grid;
    const std::vector<std::string> lines = editorLines(*chip);
    ASSERT_TRUE(grid.setUp(chip->CfgStart, chip->CfgSize, lines, chip->CfgMask));
    IntelHexFile reader;
    reader.wordFormat = importtest::imageFormat(*chip);
    ASSERT_TRUE(reader.openRead(assembled)) << reader.errorText();
    DataText block;
    bool outside = false;
    // A block is placed only if the reader is not yet at the end after reading it. The outside
    // flag is not examined: only a block that placeWords refuses fails the test.
    while (reader.readBlock(block) && !reader.atEnd()) {
        ASSERT_TRUE(grid.placeWords(block, outside)) << block;
    }
    // The loop stops on a failed read as well as at the end of the file; the error code tells the
    // two apart.
    ASSERT_EQ(reader.errorCode(), 0) << reader.errorText();
    reader.close();

    std::size_t seen = 0;
    for (int n = 0; n < ConfigGrid::kFieldCount; ++n) {
        const ConfigField& field = grid.field(n);
        if (!field.hasOptions()) continue;
        SCOPED_TRACE(field.caption());
        // A negative index means that no option fits the bits in the word, and it must be caught
        // before it indexes options().
        const int selected = field.selected();
        ASSERT_GE(selected, 0) << "no option matches the word";
        if (const Choice* choice = chosenFor(c, field.caption())) {
            ++seen;
            EXPECT_EQ(field.options()[static_cast<std::size_t>(selected)], choice->option);
        } else {
            // keepMask has ones where the field leaves the word alone, so its complement is the
            // field's own bits. With a keep mask of FFFC the field owns 0003, and the erased
            // option must set both of those bits. The cast drops the high bits that ~ brings in by
            // promoting to int.
            const auto fixed = static_cast<std::uint16_t>(~field.keepMask(selected));
            EXPECT_EQ(field.setBits(selected), fixed) << field.options()[static_cast<std::size_t>(selected)];
        }
    }
    // A choice whose caption matches no field would otherwise go unnoticed, since the loop above
    // goes by fields and not by choices.
    EXPECT_EQ(seen, c.chosen.size());

    // The words the model hands out, written as a HEX file, carry gpasm's
    // configuration bytes; bytes gpasm leaves out (unimplemented PIC18
    // registers) come back erased.
    const std::string written = (dir / "model.hex").string();
    IntelHexFile writer;
    writer.wordFormat = importtest::imageFormat(*chip);
    ASSERT_TRUE(writer.openWrite(written)) << writer.errorText();
    // Starts the pass that the readWords calls below continue, up to eight words at a time, until
    // done is set.
    grid.beginReading();
    bool done = false;
    while (!done) {
        const DataText text = grid.readWords(8, done);
        // An empty text is not the end, and there is nothing to write for it; done alone ends the
        // loop, so the last call may still return words.
        if (text.empty()) continue;
        ASSERT_TRUE(writer.writeBlock(text)) << writer.errorText();
    }
    // Closing can fail too, and the file is read back below, so its result is checked and the file
    // is complete by then.
    ASSERT_TRUE(writer.close()) << writer.errorText();

    const auto gpasmBytes = importtest::hexFileBytes(assembled);
    const auto modelBytes = importtest::hexFileBytes(written);
    const ByteRange range = configBytes(*chip);
    std::size_t fromGpasm = 0;
    for (std::uint32_t a = range.first; a < range.end; ++a) {
        // The model must write every byte of the area, even those gpasm omits; the assertion also
        // keeps at() below from throwing.
        ASSERT_TRUE(modelBytes.contains(a)) << std::hex << a;
        const auto it = gpasmBytes.find(a);
        if (it != gpasmBytes.end()) ++fromGpasm;
        EXPECT_EQ(modelBytes.at(a), it == gpasmBytes.end() ? 0xFF : it->second) << "byte " << std::hex << a;
    }
    // Without this, a gpasm file with no configuration bytes would pass on an all-erased model.
    EXPECT_GT(fromGpasm, 0u);
    // The loop found each address of the range, so an equal count proves that nothing outside it
    // was written.
    EXPECT_EQ(modelBytes.size(), range.end - range.first);

    // Choosing the same options in a fresh editor builds gpasm's words on
    // every bit an option describes.
    ConfigGrid editor;
    ASSERT_TRUE(editor.setUp(chip->CfgStart, chip->CfgSize, lines, chip->CfgMask));
    // Fields the case does not name are left as setUp made them, so the comparison below also
    // covers the editor's starting state.
    for (const Choice& choice : c.chosen) {
        const int n = fieldNamed(editor, choice.field);
        ASSERT_GE(n, 0) << choice.field;
        const auto& items = editor.field(n).options();
        const auto it = std::find(items.begin(), items.end(), choice.option);
        ASSERT_NE(it, items.end()) << choice.option;
        editor.chooseOption(n, static_cast<int>(it - items.begin()));
    }
    for (int row = 0; row < editor.size(); ++row) {
        // Bits no option describes are masked out on both sides: the first grid took them from
        // gpasm's file, while no choice in the editor can set them.
        const std::uint16_t used = editor.usedBits(row);
        EXPECT_EQ(editor.word(row) & used, grid.word(row) & used) << "word " << std::hex << editor.address(row);
    }
}

INSTANTIATE_TEST_SUITE_P(FiveFamilies, GpasmConfigTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.chip); });

}  // namespace
