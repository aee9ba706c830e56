#include "chipdb/chipdbtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1251.h"

namespace {

using Code = ChipDbError::Code;

// Every kind of field, at its limits, with the bytes that need care in text.
ChipRecord awkwardRecord() {
    ChipRecord r;
    r.ChipName = std::string("Микросхема \"1\" \\ ёЁ"_w);
    r.GroupName = std::string(40, 'G');
    r.ProgType = 0xFF;
    r.ProgStart = 0xEDCBAA;  // the area's last word is FFFFFFh, the last there is
    r.ProgSize = 0x00123456;
    r.ProgMask = 0xFFFF;
    r.DataStart = 1;
    r.DataSize = 2;
    r.DataMask = 0x00FF;
    r.IdStart = 0x100000;
    r.IdSize = 0xFF;
    r.IdMask = 0x0001;
    r.SignStart = 3;
    r.SignSize = 4;
    r.SignMask = 5;
    r.CfgStart = 0x2007;
    r.CfgSize = 30;
    r.CfgMask = 0x3FFF;
    r.EditorLines[0] = "F00=002007-XXXXXXXXXXXXX011-Osc-RC";
    r.EditorLines[2] = std::string(70, 'x');  // an empty line before it keeps its place
    r.EditorLines[3] = std::string("\x01\x1F\x7F\x98\xFF tab\there\0", 15);  // NUL included
    r.FunNames[0] = std::string("Стирание"_w);
    r.FunNames[15] = std::string(50, 'f');
    r.ParamCodes[1] = 0x10;  // a code without a note is kept as well
    r.ParamCodes[15] = 0xFF;
    r.ParamNotes[15] = std::string(180, 'n');
    return r;
}

TEST(ChipDbTextTest, WriteThenParseGivesTheSameRecords) {
    const std::vector<std::vector<ChipRecord>> cases = {
        {},
        {ChipRecord{}},
        {awkwardRecord(), ChipRecord{}, awkwardRecord()},
    };
    for (const auto& records : cases) {
        SCOPED_TRACE(records.size());
        const std::string text = writeChipDbText(records);
        const ChipDbText parsed = parseChipDbText(text, "t.txt");
        ASSERT_TRUE(parsed.error.ok()) << parsed.error.message;
        EXPECT_EQ(parsed.records, records);
        EXPECT_EQ(writeChipDbText(parsed.records), text);
    }
}

TEST(ChipDbTextTest, TextIsReadableUtf8WithHexNumbers) {
    const std::string text = writeChipDbText({awkwardRecord()});
    for (const char* expected : {
             "ChipName = \"Микросхема \\\"1\\\" \\\\ ёЁ\"\n",
             "ProgSize = 0x123456\n",
             "ProgStart = 0xEDCBAA\n",
             "IdSize = 0xFF\n",
             "DataMask = 0x00FF\n",
             "EditorLine = \"F00=002007-XXXXXXXXXXXXX011-Osc-RC\"\nEditorLine = \"\"\nEditorLine = \"xxx",
             "EditorLine = \"\\x01\\x1F\\x7F\\x98я tab\\x09here\\x00\"\n",
             "FunName[0] = \"Стирание\"\n",
             "ParamCode[1] = 0x10\n",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(text.find("FunName[1]"), std::string::npos);  // absent functions are not listed
    EXPECT_EQ(text.find("ParamNote[1]"), std::string::npos);
}

TEST(ChipDbTextTest, HandWrittenTextIsAccepted) {
    const std::string text =
        "\xEF\xBB\xBF# written by hand\r\n"
        "\r\n"
        "[chip]\r\n"
        "  GroupName=\"PIC16\"  \r\n"
        "ChipName = \"PIC16F84A\"\r\n"
        "ProgSize = 0x400\r\n"
        "progmask = 0x3fff\r\n";
    const ChipDbText parsed = parseChipDbText(text, "h.txt");
    // Field names are exact: "progmask" is not "ProgMask".
    EXPECT_EQ(parsed.error.message, "h.txt:7: unknown field 'progmask'");

    const ChipDbText fixed = parseChipDbText(text.substr(0, text.find("progmask")) + "ProgMask = 0x3fff", "h.txt");
    ASSERT_TRUE(fixed.error.ok()) << fixed.error.message;
    ASSERT_EQ(fixed.records.size(), 1u);
    EXPECT_EQ(fixed.records[0].GroupName, "PIC16");
    EXPECT_EQ(fixed.records[0].ProgSize, 0x400u);
    EXPECT_EQ(fixed.records[0].ProgMask, 0x3FFF);
    EXPECT_EQ(fixed.records[0].DataSize, 0u);  // fields not given are zero
}

TEST(ChipDbTextTest, BadTextGivesItsLineAndReason) {
    struct Case {
        std::string body;  // follows "[chip]\nChipName = \"c\"\nGroupName = \"g\"\n" (lines 1-3)
        Code code;
        std::string message;
    };
    const std::string head = "[chip]\nChipName = \"c\"\nGroupName = \"g\"\n";
    const Case cases[] = {
        {"ProgSise = 0x1\n", Code::kUnknownField, "DataChip.txt:4: unknown field 'ProgSise'"},
        {"ProgSize = 0x1\nProgSize = 0x2\n", Code::kDuplicateField,
         "DataChip.txt:5: field 'ProgSize' given twice in one chip"},
        {"ProgSize = 400\n", Code::kBadNumber, "DataChip.txt:4: ProgSize: '400' is not a 0x-hex number"},
        {"ProgSize = 0x4G0\n", Code::kBadNumber, "DataChip.txt:4: ProgSize: '0x4G0' is not a 0x-hex number"},
        {"ProgSize = 0x123456789\n", Code::kBadNumber,
         "DataChip.txt:4: ProgSize: '0x123456789' is not a 0x-hex number"},
        {"ProgMask = 0x10000\n", Code::kBadNumber, "DataChip.txt:4: ProgMask: 0x10000 does not fit in 16 bits"},
        // Word addresses and counts have six digits; no area may run past
        // word FFFFFFh, whichever of its two fields comes last.
        {"ProgStart = 0x1000000\n", Code::kBadNumber, "DataChip.txt:4: ProgStart: 0x1000000 does not fit in 24 bits"},
        {"DataSize = 0xFFFFFFFF\n", Code::kBadNumber, "DataChip.txt:4: DataSize: 0xFFFFFFFF does not fit in 24 bits"},
        {"ProgStart = 0xFFFFF0\nProgSize = 0x11\n", Code::kBadNumber,
         "DataChip.txt:5: program area of 0x11 words from 0xFFFFF0 runs past word 0xFFFFFF"},
        {"DataSize = 0x800000\nDataStart = 0x800001\n", Code::kBadNumber,
         "DataChip.txt:5: data area of 0x800000 words from 0x800001 runs past word 0xFFFFFF"},
        {"IdSize = 0x02\nIdStart = 0xFFFFFF\nProgSize = 0x1\n", Code::kBadNumber,
         "DataChip.txt:5: identifier area of 0x2 words from 0xFFFFFF runs past word 0xFFFFFF"},
        {"SignStart = 0xFFFFFE\nSignSize = 0x03\n", Code::kBadNumber,
         "DataChip.txt:5: signature area of 0x3 words from 0xFFFFFE runs past word 0xFFFFFF"},
        {"CfgStart = 0xFFFFF0\nCfgSize = 0xFF\n", Code::kBadNumber,
         "DataChip.txt:5: configuration area of 0xFF words from 0xFFFFF0 runs past word 0xFFFFFF"},
        {"IdSize = 0x100\n", Code::kBadNumber, "DataChip.txt:4: IdSize: 0x100 does not fit in 8 bits"},
        {"ParamCode[2] = 0x1FF\n", Code::kBadNumber, "DataChip.txt:4: ParamCode[2]: 0x1FF does not fit in 8 bits"},
        {"FunName[16] = \"x\"\n", Code::kUnknownField, "DataChip.txt:4: index of 'FunName[16]' must be 0..15"},
        {"FunName[] = \"x\"\n", Code::kUnknownField, "DataChip.txt:4: index of 'FunName[]' must be 0..15"},
        {"Fun[1] = \"x\"\n", Code::kUnknownField, "DataChip.txt:4: unknown field 'Fun[1]'"},
        {"FunName[3] = x\n", Code::kBadText, "DataChip.txt:4: FunName[3]: text must stand in double quotes"},
        {"FunName[3] = \"a\"b\"\n", Code::kBadText,
         "DataChip.txt:4: FunName[3]: a double quote inside a text must be written \\\""},
        {"FunName[3] = \"\\q\"\n", Code::kBadText,
         "DataChip.txt:4: FunName[3]: unknown escape in text (use \\\", \\\\ or \\xHH)"},
        {"FunName[3] = \"\\x4\"\n", Code::kBadText,
         "DataChip.txt:4: FunName[3]: unknown escape in text (use \\\", \\\\ or \\xHH)"},
        {"FunName[3] = \"€ok 中\"\n", Code::kBadText,
         "DataChip.txt:4: FunName[3]: text is not UTF-8 or holds a character outside Windows-1251"},
        {"FunName[3] = \"\xC3\x28\"\n", Code::kBadText,
         "DataChip.txt:4: FunName[3]: text is not UTF-8 or holds a character outside Windows-1251"},
        {"FunName[3] = \"" + std::string(51, 'x') + "\"\n", Code::kTooLong,
         "DataChip.txt:4: FunName[3]: text of 51 characters, at most 50 fit"},
        {"EditorLine = \"" + std::string(71, 'x') + "\"\n", Code::kTooLong,
         "DataChip.txt:4: EditorLine: text of 71 characters, at most 70 fit"},
        {"just words\n", Code::kSyntax, "DataChip.txt:4: expected 'Field = value', '[chip]' or a '#' comment"},
        {"[chip]\nChipName = \"d\"\n", Code::kMissingField, "DataChip.txt:4: chip without GroupName"},
        // A device ID names a type only under its mask.
        {"DeviceId = 0x0FC0\n", Code::kMissingField, "DataChip.txt:4: DeviceId and DeviceIdMask go together"},
        {"DeviceId = 0x10000\n", Code::kBadNumber, "DataChip.txt:4: DeviceId: 0x10000 does not fit in 16 bits"},
        {"CalibrationWord = 0x1000000\n", Code::kBadNumber,
         "DataChip.txt:4: CalibrationWord: 0x1000000 does not fit in 24 bits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const ChipDbText parsed = parseChipDbText(head + c.body, "DataChip.txt");
        EXPECT_EQ(parsed.error.code, c.code);
        EXPECT_EQ(parsed.error.message, c.message);
        EXPECT_TRUE(parsed.records.empty());
    }
}

// The facts go with their chip through the text, and the companion file
// holds the names and facts of the chips that have some, nothing else.
TEST(ChipDbTextTest, FactsTravelWithTheirChip) {
    ChipRecord a;
    a.ChipName = "A";
    a.GroupName = "G";
    a.ProgSize = 0x400;
    ChipRecord b = a;
    b.ChipName = "B";
    ChipFacts pic12f675;
    pic12f675.deviceId = 0x0FC0;
    pic12f675.deviceIdMask = 0x3FE0;
    pic12f675.calibrationWord = 0x3FF;
    pic12f675.factoryBitsWord = 0x2007;
    pic12f675.factoryBitsMask = 0x3000;
    const std::vector<ChipFacts> facts{pic12f675, ChipFacts{}};
    const std::string text = writeChipDbText({a, b}, facts);
    const ChipDbText parsed = parseChipDbText(text, "t");
    ASSERT_TRUE(parsed.error.ok()) << parsed.error.message;
    EXPECT_EQ(parsed.facts, facts);

    const ChipDbText companion = parseChipDbText(writeChipFactsText({a, b}, facts), "f");
    ASSERT_TRUE(companion.error.ok()) << companion.error.message;
    ASSERT_EQ(companion.records.size(), 1u);
    EXPECT_EQ(companion.records[0].ProgSize, 0u);
    EXPECT_EQ(companion.facts[0], facts[0]);

    // Revision bits, and a signature with no type bit or every one of them
    // set, name no other type.
    const ChipFacts& f = facts[0];
    for (const auto& [signature, other] : std::vector<std::pair<std::uint16_t, bool>>{
             {0x0FC0, false}, {0x0FDF, false}, {0x3FFF, false}, {0x0000, false}, {0x001F, false}, {0x0E20, true}})
        EXPECT_EQ(f.namesAnotherType(signature), other) << std::hex << signature;
    EXPECT_FALSE(ChipFacts{}.namesAnotherType(0x0E20));
}

TEST(ChipDbTextTest, AreasEndingAtTheLastWordOrAbsentAreAccepted) {
    const std::string text =
        "[chip]\nChipName = \"c\"\nGroupName = \"g\"\n"
        "ProgStart = 0xFFFFF0\nProgSize = 0x10\n"  // last word FFFFFFh
        "DataStart = 0xFFFFFF\nDataSize = 0x0\n"   // no data area
        "CfgStart = 0xFFFFFF\nCfgSize = 0x01\n";
    const ChipDbText parsed = parseChipDbText(text, "x");
    ASSERT_TRUE(parsed.error.ok()) << parsed.error.message;
    ASSERT_EQ(parsed.records.size(), 1u);
    EXPECT_EQ(parsed.records[0].ProgStart + parsed.records[0].ProgSize, 0x1000000u);
}

TEST(ChipDbTextTest, ErrorsOutsideAChipAndLimits) {
    struct Case {
        std::string text;
        Code code;
        std::string message;
    };
    std::string lines = "[chip]\nChipName = \"c\"\nGroupName = \"g\"\n";
    for (int i = 0; i < 101; ++i) lines += "EditorLine = \"\"\n";
    const Case cases[] = {
        {"ChipName = \"c\"\n", Code::kSyntax, "x:1: field 'ChipName' before the first [chip]"},
        {"# c\n[chip]\nGroupName = \"g\"\n", Code::kMissingField, "x:2: chip without ChipName"},
        {lines, Code::kTooMany, "x:104: more than 100 EditorLine entries in one chip"},
    };
    for (const auto& c : cases) {
        const ChipDbText parsed = parseChipDbText(c.text, "x");
        EXPECT_EQ(parsed.error.code, c.code);
        EXPECT_EQ(parsed.error.message, c.message);
    }
}

}  // namespace

// A device ID read names every chip that has it, whatever the revision
// bits: parts that share an ID are all named; a word that says nothing or
// an ID no chip has names none.
TEST(ChipFactsTableTest, ASignatureNamesEveryChipWithItsId) {
    const auto withId = [](std::uint16_t id, std::uint16_t mask) {
        ChipFacts facts;
        facts.deviceId = id;
        facts.deviceIdMask = mask;
        return facts;
    };
    ChipFactsTable table;
    table.add({"PIC16", "PIC16F877A", withId(0x0E20, 0x3FF0)});
    table.add({"PIC18", "PIC18F452", withId(0x0420, 0xFFE0)});
    table.add({"PIC18", "PIC18F4539", withId(0x0420, 0xFFE0)});
    table.add({"PIC12", "PIC12F508", ChipFacts{}});
    table.add({"PIC16", "PIC16F72", withId(0x00A0, 0x3FE0)});
    table.add({"PIC18", "PIC18C658", withId(0x00A0, 0xFFE0)});
    const auto names = [&table](std::uint16_t signature, std::uint16_t wordMask) {
        std::vector<std::string> chips;
        for (const ChipFactsTable::Entry& entry : table.chipsNamedBy(signature, wordMask)) chips.push_back(entry.chip);
        return chips;
    };
    EXPECT_EQ(names(0x0E24, 0x3FFF), std::vector<std::string>{"PIC16F877A"});
    EXPECT_EQ(names(0x0427, 0xFFFF), (std::vector<std::string>{"PIC18F452", "PIC18F4539"}));
    // One value, two families: the family read with tells.
    EXPECT_EQ(names(0x00A3, 0x3FFF), std::vector<std::string>{"PIC16F72"});
    EXPECT_EQ(names(0x00A3, 0xFFFF), std::vector<std::string>{"PIC18C658"});
    EXPECT_TRUE(names(0x3FFF, 0x3FFF).empty());
    EXPECT_TRUE(names(0x0000, 0x3FFF).empty());
    EXPECT_TRUE(names(0x1060, 0x3FFF).empty());
}
