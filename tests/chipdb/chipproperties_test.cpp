// The chip property dialog without its window: a record shown as texts, the
// texts checked and read back stage by stage, and the store behind "Ok".

#include "chipdb/chipproperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "chipdb/chipstore.h"
#include "chipdbtestfiles.h"
#include "text/cp1251.h"
#include "text/operatormessages.h"

namespace {

using chipdbtest::readFile;
using chipdbtest::recordBytes;
using chipdbtest::writeFile;
using Texts = ChipPropertyTexts;

// The caption is copied into the returned string during the call, so a pointer from .data() has to
// stay valid only until the end of the calling expression. It must be zero-terminated, because the
// + operator reads it as a C string.
std::string pageText(const char* caption) {
    return std::string("Неправильно предоствлены данные на странице "_w) + "\"" + caption + "\"";
}
// These texts are compared whole with what ParseDialog reports, so changing one character here or
// there breaks the match. The first three belong to single fields, the next three name the page on
// which a cell was refused.
const std::string kNoGroup("Неопределена группа для микросхемы"_w);
const std::string kNoChip("Неопределено название микросхемы"_w);
const std::string kNoType("Неопределен тип программирования микросхемы"_w);
const std::string kDataPage = pageText("Поля Данных"_w.data());
const std::string kEditorPage = pageText("Ред. Конфигурации"_w.data());
const std::string kParamPage = pageText("Доп. Параметры"_w.data());

// A PIC16F628A-like chip: every area but the data area's start is in use.
ChipRecord sampleChip() {
    // Shared starting point for the tests below. ProgStart is left at its default and shows as
    // 000000h, which is a valid start because the area's size is above zero.
    ChipRecord r;
    r.GroupName = "PIC16";
    r.ChipName = "PIC16F628A";
    r.ProgType = 0x12;
    r.ProgSize = 0x800;
    r.ProgMask = 0x3FFF;
    r.DataStart = 0x2100;
    r.DataSize = 0x80;
    r.DataMask = 0xFF;
    r.IdStart = 0x2000;
    r.IdSize = 4;
    r.IdMask = 0x3FFF;
    r.SignStart = 0x2006;
    r.SignSize = 1;
    r.SignMask = 0x3FFF;
    r.CfgStart = 0x2007;
    r.CfgSize = 1;
    r.CfgMask = 0x3FFF;
    r.EditorLines[0] = "F00=002007-XXXXXXXXXXXXX011-Osc-RC";
    // Row 1 stays empty between two used rows, so the tests also see that a row keeps its index
    // instead of moving up.
    r.EditorLines[2] = "F01=002007-XXXXXXXXXXXX0XXX-WDT-Off - saves power";
    r.FunNames[0] = "Erase";
    r.FunNames[3] = "Bulk";
    r.ParamCodes[0] = 0x0A;
    r.ParamNotes[0] = "Vpp delay";
    return r;
}

// The number of digits follows the width of the field: six for starts and for the program and data
// sizes, four for masks, two for one-byte sizes, the type and the codes. Hence an IdSize of 4
// becomes "04h" but a ProgSize of 0x800 becomes "000800h".
TEST(FillDialogTest, ShowsNumbersAsHexWithSuffixAndAbsentPartsAsEmptyCells) {
    ChipRecord r = sampleChip();
    r.DataSize = 0;  // absent: start and mask are not shown either
    // A line that can't be split into five valid parts gives a wholly empty row, never a partly
    // filled one. Rows 5 to 7 each break a different part of the form.
    r.EditorLines[5] = "no equals sign";
    r.EditorLines[6] = "F00=002007-XXXXXXXXXXXXX011-Osc";  // a dash short
    r.EditorLines[7] = "F0G=002007-XXXXXXXXXXXXX011-Osc-RC";  // number is no hex
    // Spaces vanish from number, address and pattern, so "F 1 A" gives 1A. Name and option keep
    // their inner and leading spaces; those at the very end of the line are dropped.
    r.EditorLines[8] = "  F 1 A = 00 2007 - XXXX XXXX XXXX X011 - Two words - a-b-c  ";
    r.FunNames[1] = "   ";
    r.ParamCodes[1] = 7;  // a code without a note is no parameter
    const Texts t = FillDialog(r);

    EXPECT_EQ(t.group, "PIC16");
    EXPECT_EQ(t.chip, "PIC16F628A");
    EXPECT_EQ(t.progType, "12h");
    // Cells run in threes of start, size and mask, in the order program, data, identifier,
    // signature, configuration. The index is area * 3 + part: the configuration size is 4 * 3 + 1
    // = 13. The cases further down address cells by this index.
    const std::array<std::string, Texts::kDataRows> data = {
        "000000h", "000800h", "3FFFh", "", "", "", "002000h", "04h", "3FFFh", "002006h", "01h", "3FFFh",
        "002007h", "01h",     "3FFFh"};
    EXPECT_EQ(t.dataFields, data);
    using Row = std::array<std::string, Texts::kEditorColumns>;
    EXPECT_EQ(t.editorLines[0], (Row{"00", "002007", "XXXXXXXXXXXXX011", "Osc", "RC"}));
    EXPECT_EQ(t.editorLines[1], Row{});
    // Only the first three dashes separate parts: after the address, the pattern and the name. The
    // fourth belongs to the option, so "Off - saves power" stays in one piece.
    EXPECT_EQ(t.editorLines[2], (Row{"01", "002007", "XXXXXXXXXXXX0XXX", "WDT", "Off - saves power"}));
    EXPECT_EQ(t.editorLines[5], Row{});
    EXPECT_EQ(t.editorLines[6], Row{});
    EXPECT_EQ(t.editorLines[7], Row{});
    EXPECT_EQ(t.editorLines[8], (Row{"1A", "002007", "XXXXXXXXXXXXX011", " Two words ", " a-b-c"}));
    EXPECT_EQ(t.funNames[0], "Erase");
    EXPECT_EQ(t.funNames[1], "");
    EXPECT_EQ(t.funNames[3], "Bulk");
    EXPECT_EQ(t.paramCodes[0], "0Ah");
    EXPECT_EQ(t.paramNotes[0], "Vpp delay");
    EXPECT_EQ(t.paramCodes[1], "");
    EXPECT_EQ(t.paramNotes[1], "");
}

TEST(ParseDialogTest, OkAtOnceStoresTheSameRecordButAbsentAreasLoseStartAndMask) {
    ChipRecord original = sampleChip();
    original.SignSize = 0;  // start and mask stay in the record but are not shown
    ChipRecord parsed;
    // Filled beforehand so that the test sees ParseDialog clear the message on success, not merely
    // leave it alone.
    std::string message = "stale";
    ASSERT_TRUE(ParseDialog(FillDialog(original), parsed, message));
    EXPECT_EQ(message, "");
    // Opening and confirming without an edit is therefore not neutral for an absent area: 0x2006
    // and 0x3FFF were never shown, come back as empty cells and are read as 0. The rest of the
    // record must survive unchanged.
    ChipRecord expected = original;
    expected.SignStart = 0;
    expected.SignMask = 0;
    EXPECT_EQ(parsed, expected);
}

// Each case changes the texts of the sample chip; the record is checked
// only when the dialog accepts them.
TEST(ParseDialogTest, StagesMessagesAndValues) {
    // The message doubles as the expected verdict: an empty one means ParseDialog must return
    // true, any other means false with exactly this text. A refused case has no check, as its
    // record is not looked at.
    struct Case {
        const char* name;
        std::function<void(Texts&)> edit;
        std::string message;  // empty: accepted
        std::function<void(const ChipRecord&)> check;
    };
    // Replaces the whole row, in the order number, address, pattern, name, option, so nothing of
    // the sample's row shines through.
    const auto row = [](Texts& t, std::size_t k, std::array<std::string, 5> cells) { t.editorLines[k] = std::move(cells); };
    // Declared before the table because some of its lambdas hold references to these strings and
    // to the row helper.
    const std::string longName(30, 'N'), longOption(30, 'o');
    // A number is hexadecimal with h, binary with b, and decimal with d or no suffix; spaces are
    // ignored, so " 0C h" is 12 while a bare "1F" is refused. The value must not be cut to 32 bits
    // before the range check: 1000000FFh would turn into FFh and pass. The value counts, not the
    // number of digits, so ten leading zeros do no harm.
    const Case cases[] = {
        {"three spaces as group", [](Texts& t) { t.group = "   "; }, kNoGroup, {}},
        {"group with a space inside", [](Texts& t) { t.group = " two words"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.GroupName, " two words"); }},
        {"group of 45 characters", [](Texts& t) { t.group = std::string(45, 'g'); }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.GroupName, std::string(40, 'g')); }},
        {"empty chip name", [](Texts& t) { t.chip = ""; }, kNoChip, {}},
        {"group checked before chip", [](Texts& t) { t.group = ""; t.chip = ""; }, kNoGroup, {}},
        {"type FFh is a service record", [](Texts& t) { t.progType = "FFh"; }, "",
         [](const ChipRecord& r) { EXPECT_TRUE(r.isService()); }},
        {"type 12 is decimal", [](Texts& t) { t.progType = "12"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.ProgType, 12); }},
        {"type 0Ch", [](Texts& t) { t.progType = " 0C h"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.ProgType, 12); }},
        {"type 256", [](Texts& t) { t.progType = "256"; }, kNoType, {}},
        {"type of spaces", [](Texts& t) { t.progType = "  "; }, kNoType, {}},
        {"type not a number", [](Texts& t) { t.progType = "1F"; }, kNoType, {}},
        {"type that wraps past 32 bits", [](Texts& t) { t.progType = "100000001h"; }, kNoType, {}},
        {"program size 4000 is decimal", [](Texts& t) { t.dataFields[1] = "4000"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.ProgSize, 4000u); }},
        {"program size 4000h", [](Texts& t) { t.dataFields[1] = "4000h"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.ProgSize, 16384u); }},
        {"binary and decimal suffixes", [](Texts& t) { t.dataFields[7] = "101b"; t.dataFields[13] = "12d"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.IdSize, 5); EXPECT_EQ(r.CfgSize, 12); }},
        {"empty mask cells store 0 in their own masks", [](Texts& t) { t.dataFields[2] = ""; t.dataFields[11] = " "; },
         "", [](const ChipRecord& r) {
             // Cells 2 and 11 are the masks of program (0 * 3 + 2) and signature (3 * 3 + 2). The
             // two other masks are checked to show that a blank cell doesn't shift its neighbours'
             // values.
             EXPECT_EQ(r.ProgMask, 0);
             EXPECT_EQ(r.SignMask, 0);
             EXPECT_EQ(r.DataMask, 0xFF);
             EXPECT_EQ(r.CfgMask, 0x3FFF);
         }},
        {"start above three bytes", [](Texts& t) { t.dataFields[0] = "1000000h"; }, kDataPage, {}},
        {"largest start", [](Texts& t) { t.dataFields[12] = "FFFFFFh"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.CfgStart, 0xFFFFFFu); }},
        {"mask above two bytes", [](Texts& t) { t.dataFields[14] = "10000h"; }, kDataPage, {}},
        {"identifier size above one byte", [](Texts& t) { t.dataFields[7] = "256"; }, kDataPage, {}},
        {"size that wraps past 32 bits", [](Texts& t) { t.dataFields[1] = "1000000FFh"; }, kDataPage, {}},
        {"decimal that wraps past 32 bits", [](Texts& t) { t.dataFields[1] = "4294967296"; }, kDataPage, {}},
        {"leading zeros are no overflow", [](Texts& t) { t.dataFields[1] = "0000000000FFh"; }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.ProgSize, 0xFFu); }},
        {"data cell not a number", [](Texts& t) { t.dataFields[4] = "8O"; }, kDataPage, {}},
        {"editor row with only column 3", [&](Texts& t) { row(t, 4, {"", "", "", "Osc", ""}); }, kEditorPage, {}},
        {"editor row without number and address",
         [&](Texts& t) { row(t, 4, {"", "", "XXXXXXXXXXXXX011", "Osc", "RC"}); }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.EditorLines[4], "F00=000000-XXXXXXXXXXXXX011-Osc-RC"); }},
        {"editor row of spaces is empty", [&](Texts& t) { row(t, 0, {" ", "", "  ", "", " "}); }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.EditorLines[0], ""); }},
        {"editor row rebuilt in upper case without spaces",
         [&](Texts& t) { row(t, 9, {" 1a", "20 07", "xxxx 0000 1111 XXXX", "Two words", "opt - x"}); }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.EditorLines[9], "F1A=002007-xxxx00001111XXXX-Two words-opt - x"); }},
        {"three-digit field number", [&](Texts& t) { row(t, 9, {"100", "2007", "XXXXXXXXXXXXXXX0", "A", "B"}); }, "",
         [](const ChipRecord& r) { EXPECT_EQ(r.EditorLines[9], "F100=002007-XXXXXXXXXXXXXXX0-A-B"); }},
        {"pattern of 15 characters", [&](Texts& t) { row(t, 9, {"0", "2007", "XXXXXXXXXXXXXX0", "A", "B"}); },
         kEditorPage, {}},
        {"pattern with a 2", [&](Texts& t) { row(t, 9, {"0", "2007", "XXXXXXXXXXXXXX20", "A", "B"}); }, kEditorPage, {}},
        {"editor address above three bytes",
         [&](Texts& t) { row(t, 9, {"0", "1000000", "XXXXXXXXXXXXXXX0", "A", "B"}); }, kEditorPage, {}},
        {"editor number not hex", [&](Texts& t) { row(t, 9, {"0G", "2007", "XXXXXXXXXXXXXXX0", "A", "B"}); },
         kEditorPage, {}},
        {"option text missing", [&](Texts& t) { row(t, 9, {"0", "2007", "XXXXXXXXXXXXXXX0", "A", " "}); },
         kEditorPage, {}},
        {"name and option cut at 70 characters",
         [&](Texts& t) { row(t, 9, {"0", "2007", "XXXXXXXXXXXXXXX0", longName, longOption}); }, "",
         [&](const ChipRecord& r) {
             // The finished line is cut, not its parts. The prefix up to the second dash takes 28
             // characters, the name 30 and the third dash 1, so 11 of the option's 30 characters
             // remain.
             EXPECT_EQ(r.EditorLines[9], ("F00=002007-XXXXXXXXXXXXXXX0-" + longName + "-" + longOption).substr(0, 70));
         }},
        {"function caption cut at 50, blank caption empty",
         [](Texts& t) { t.funNames[15] = std::string(60, 'f'); t.funNames[0] = "  "; }, "",
         [](const ChipRecord& r) {
             // Index 15 is the last caption. An overlong caption is shortened without a message,
             // unlike a number out of range, which is refused.
             EXPECT_EQ(r.FunNames[15], std::string(50, 'f'));
             EXPECT_EQ(r.FunNames[0], "");
         }},
        {"comment without code is no parameter", [](Texts& t) { t.paramCodes[0] = " "; }, "",
         [](const ChipRecord& r) {
             // A blank code drops the sample's comment along with it. The opposite case, a code
             // whose comment is empty, is an error on the parameter page.
             EXPECT_EQ(r.ParamCodes[0], 0);
             EXPECT_EQ(r.ParamNotes[0], "");
         }},
        {"code without comment", [](Texts& t) { t.paramCodes[5] = "3"; }, kParamPage, {}},
        {"code 256", [](Texts& t) { t.paramCodes[0] = "100h"; }, kParamPage, {}},
        {"code not a number", [](Texts& t) { t.paramCodes[0] = "x"; }, kParamPage, {}},
        {"last parameter with a long comment", [](Texts& t) { t.paramCodes[15] = "11111111b"; t.paramNotes[15] = std::string(200, 'c'); },
         "", [](const ChipRecord& r) {
             // 11111111b is 255, the largest code a byte holds; the case with 100h is one above it
             // and is refused.
             EXPECT_EQ(r.ParamCodes[15], 255);
             EXPECT_EQ(r.ParamNotes[15], std::string(180, 'c'));
         }},
        {"first wrong page wins", [](Texts& t) { t.dataFields[0] = "x"; t.paramCodes[5] = "3"; }, kDataPage, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so an edit never carries over into the next one.
        Texts texts = FillDialog(sampleChip());
        c.edit(texts);
        ChipRecord record;
        std::string message;
        // EXPECT rather than ASSERT lets the remaining cases run after a failure; the trace above
        // names the case that failed.
        EXPECT_EQ(ParseDialog(texts, record, message), c.message.empty());
        EXPECT_EQ(message, c.message);
        // Calling an empty std::function throws, hence the test of c.check before the call.
        if (c.message.empty() && c.check) c.check(record);
    }
}

// Stands in for the operator's message windows and keeps each inform call in order, so a test can
// check both the latest text and the total count. A confirm call is answered with yes and leaves
// no entry.
class RecordingMessages final : public OperatorMessages {
public:
    // The text is copied because a string_view owns nothing and the list outlives the call.
    void inform(Title title, std::string_view text) override { shown.emplace_back(title, std::string(text)); }
    bool confirm(Title, std::string_view) override { return true; }
    std::vector<std::pair<Title, std::string>> shown;
};

// One continuous story: each step relies on the database and the message list left by the steps
// before it, so they can't be reordered or run alone.
TEST(PropertyOkTest, StoresRefusesAndReportsFailures) {
    using Title = OperatorMessages::Title;
    chipdbtest::TempFolder dir;
    const auto base = dir / "DataChip.cfg";
    writeFile(base, recordBytes({chipdbtest::makeChip("A", "x", 1)}));
    ChipStore db;
    ASSERT_TRUE(db.loadDatabase(base.string()));
    RecordingMessages messages;

    Texts texts = FillDialog(sampleChip());
    // The sample chip is new to this database, so adding it closes the dialog without a message.
    EXPECT_EQ(PropertyOk(db, PropertyMode::kAdd, texts, messages), PropertyOkResult::kClose);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(chipdbtest::listing(db), "A[x] PIC16[PIC16F628A]");

    // Snapshot taken after the successful add. The refused second add must leave the file the same
    // byte for byte.
    const std::string afterAdd = readFile(base);
    EXPECT_EQ(PropertyOk(db, PropertyMode::kAdd, texts, messages), PropertyOkResult::kStayOpen);
    const std::string exists = std::string("Сохранение не будет выполнено.\rВозможно указанная микросхема уже существует в БД."_w);
    // ASSERT, because back() on an empty vector in the next line would be undefined behaviour.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown.back(), std::make_pair(Title::kMessage, exists));
    EXPECT_EQ(readFile(base), afterAdd);

    // Group and chip name stay the same, so modify finds the record; 10h replaces the former size
    // 800h with 16.
    texts.dataFields[1] = "10h";
    EXPECT_EQ(PropertyOk(db, PropertyMode::kModify, texts, messages), PropertyOkResult::kClose);
    ChipRecord stored;
    ASSERT_EQ(db.readChip("PIC16", "PIC16F628A", stored), ChipStore::Outcome::kTrue);
    EXPECT_EQ(stored.ProgSize, 0x10u);

    // Modify looks for the name now in the texts, not the one the dialog was opened with. A
    // changed name is therefore reported as missing and does not rename the record.
    texts.chip = "PIC16F84A";
    EXPECT_EQ(PropertyOk(db, PropertyMode::kModify, texts, messages), PropertyOkResult::kStayOpen);
    const std::string missing = std::string("Сохранение не будет выполнено.\rВозможно указанная микросхема отсутствует в БД."_w);
    EXPECT_EQ(messages.shown.back(), std::make_pair(Title::kMessage, missing));

    // Refused while reading the texts, before the store matters. Such errors carry the title
    // kError, whereas a duplicate or missing chip is reported as kMessage.
    texts.group = "   ";
    EXPECT_EQ(PropertyOk(db, PropertyMode::kAdd, texts, messages), PropertyOkResult::kStayOpen);
    EXPECT_EQ(messages.shown.back(), std::make_pair(Title::kError, kNoGroup));

    // The database folder is gone: the store's own text, and the dialog closes.
    texts.group = "PIC18";
    // Removed only now, as the earlier steps need the file. The new group makes the texts valid
    // again; with the blank one the add would end at the group check and never reach the failing
    // store.
    std::filesystem::remove_all(dir.path());
    EXPECT_EQ(PropertyOk(db, PropertyMode::kAdd, texts, messages), PropertyOkResult::kClose);
    EXPECT_EQ(messages.shown.back(), std::make_pair(Title::kError, db.errorText()));
    EXPECT_NE(db.errorCode(), ChipStore::kNoError);
    // Four in all: duplicate add, missing chip, blank group and failed store. The successful add
    // and modify contributed none.
    EXPECT_EQ(messages.shown.size(), 4u);
}

}  // namespace
