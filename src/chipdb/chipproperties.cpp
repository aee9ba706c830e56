/*
 * Turns a chip record into the texts of an editing dialog and back, and saves the result when the
 * operator confirms. FillDialog formats the record into cells; ParseDialog reads the same cells in
 * a fixed order of stages and stops at the first wrong one. PropertyOk parses into a fresh record,
 * hands it to the store only if parsing succeeded, and turns the store's outcome into a message
 * and a decision to close or stay open. The area rows are matched purely by position, so the
 * caption table, areaValues and setAreaValues must keep one order.
 */
#include "chipdb/chipproperties.h"

#include <algorithm>
#include <optional>

#include "chipdb/chipstore.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

namespace {

using Texts = ChipPropertyTexts;

// The digit count serves twice: FillDialog formats the value with it, and dataRowLargest derives
// from it the limit that ParseDialog puts on typed input.
struct DataRow {
    std::string_view caption;
    int digits;
};

// Start, size and mask of each area in record order; the digits say how
// many bytes the field holds ("3 байта" is six hex digits).
const DataRow kDataRows[Texts::kDataRows] = {
    {"Начальный адрес программной области (3 байта):"_w, 6},
    {"Размер программной области (3 байта):"_w, 6},
    {"Маска программной области (2 байта):"_w, 4},
    {"Начальный адрес области данных (3 байта):"_w, 6},
    {"Размер области данных (3 байта):"_w, 6},
    {"Маска области данных (2 байта):"_w, 4},
    {"Начальный адрес области индификации (3 байта):"_w, 6},
    {"Размер области индификации (1 байта):"_w, 2},
    {"Маска области индификации (2 байта):"_w, 4},
    {"Начальный адрес области сигнатуры (3 байта):"_w, 6},
    {"Размер области сигнатуры (1 байта):"_w, 2},
    {"Маска области сигнатуры (2 байта):"_w, 4},
    {"Начальный адрес конфигурационной области (3 байта):"_w, 6},
    {"Размер конфигурационной области (1 байта):"_w, 2},
    {"Маска конфигурационной области (2 байта):"_w, 4},
};

// Five areas of three rows each make up the 15 rows. FillDialog relies on this grouping to find an
// area's size in its middle row.
constexpr std::size_t kAreas = 5;
constexpr std::uint32_t kLargestAddress = 0xFFFFFF;
constexpr std::size_t kPatternLength = 16;

// Element order must match kDataRows and setAreaValues. The narrower masks and sizes are widened
// to 32 bits so that one loop can format all rows.
std::array<std::uint32_t, Texts::kDataRows> areaValues(const ChipRecord& r) {
    return {r.ProgStart, r.ProgSize, r.ProgMask, r.DataStart, r.DataSize, r.DataMask, r.IdStart, r.IdSize,
            r.IdMask,    r.SignStart, r.SignSize, r.SignMask, r.CfgStart, r.CfgSize, r.CfgMask};
}

// The values come checked against each row's largest value.
void setAreaValues(ChipRecord& r, const std::array<std::uint32_t, Texts::kDataRows>& v) {
    r.ProgStart = v[0];
    r.ProgSize = v[1];
    // The narrowing casts here and below lose nothing after that check: a four-digit row is
    // limited to FFFFh and a two-digit row to FFh.
    r.ProgMask = static_cast<std::uint16_t>(v[2]);
    r.DataStart = v[3];
    r.DataSize = v[4];
    r.DataMask = static_cast<std::uint16_t>(v[5]);
    r.IdStart = v[6];
    r.IdSize = static_cast<std::uint8_t>(v[7]);
    r.IdMask = static_cast<std::uint16_t>(v[8]);
    r.SignStart = v[9];
    r.SignSize = static_cast<std::uint8_t>(v[10]);
    r.SignMask = static_cast<std::uint16_t>(v[11]);
    r.CfgStart = v[12];
    r.CfgSize = static_cast<std::uint8_t>(v[13]);
    r.CfgMask = static_cast<std::uint16_t>(v[14]);
}

// A text counts as empty when nothing but spaces is in it.
bool isBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A text within the capacity passes through whole, since substr limits the count itself; a longer
// one loses its tail without an error.
std::string cut(std::string_view text, std::size_t capacity) { return std::string(text.substr(0, capacity)); }

// The suffix marks the digits as hex for readNumber, which takes the cell back when the dialog is
// confirmed.
std::string hexWithSuffix(std::uint32_t value, int digits) { return ValueToHex(value, digits) + 'h'; }

// Zeros alone give an empty view, so "0000" counts as having no digits and passes the callers'
// length tests.
std::string_view stripLeadingZeros(std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// The number readers keep their arithmetic modulo 2^32, so "1000000FFh"
// would read as FFh and pass every range check. A number whose digits do
// not fit 32 bits is refused instead of being stored cut.
bool fitsInValue(std::string_view text) {
    // The last character alone selects the radix: "1b" is measured as binary, "1Bh" as hex. An
    // empty text yields '\0', which matches no suffix, because back() must not be called on it.
    const char last = text.empty() ? '\0' : LowerChar(text.back());
    // Eight hex digits or 32 binary digits fill 32 bits exactly. "1000000FFh" keeps nine digits
    // after stripping and is refused, while "0000000FFh" keeps two and fits.
    if (last == 'h') return stripLeadingZeros(text.substr(0, text.size() - 1)).size() <= 8;
    if (last == 'b') return stripLeadingZeros(text.substr(0, text.size() - 1)).size() <= 32;
    const std::string_view digits = stripLeadingZeros(last == 'd' ? text.substr(0, text.size() - 1) : text);
    constexpr std::string_view kLargest = "4294967295";
    // For strings of equal length, character order is numeric order, so "4294967296" is refused
    // without computing its value.
    return digits.size() < kLargest.size() || (digits.size() == kLargest.size() && digits <= kLargest);
}

// A number typed with an optional radix suffix (h, b, d), spaces removed,
// no larger than `largest`.
std::optional<std::uint32_t> readNumber(std::string_view cell, std::uint32_t largest) {
    const std::string text = RemoveSpaces(cell);
    if (text.empty()) return std::nullopt;
    const ParsedValue parsed = NumberToValue(text);
    // The range test alone would accept a wrapped value, so the digit count is tested before it.
    // With a limit of 255, "100h" passes the first two tests and fails because 256 is larger.
    if (parsed.error || !fitsInValue(text) || parsed.value > largest) return std::nullopt;
    return parsed.value;
}

// Plain hex as the editor columns hold it; an empty cell reads as 0.
std::optional<std::uint32_t> readHex(std::string_view cell, std::uint32_t largest) {
    const std::string text = RemoveSpaces(cell);
    const ParsedValue parsed = HexToValue(text);
    // These cells carry no radix suffix, so fitsInValue does not apply, and the eight-digit hex
    // limit is tested directly.
    if (parsed.error || stripLeadingZeros(text).size() > 8 || parsed.value > largest) return std::nullopt;
    return parsed.value;
}

// An EditorLine split into its five cells; all empty when it is malformed.
std::array<std::string, Texts::kEditorColumns> splitEditorLine(std::string_view line) {
    if (isBlank(line)) return {};
    const std::string s = TrimSpaces(line);
    // The expected form is the one buildEditorLine writes, such as
    // F01=300000-01XX01XX01XX01XX-Name-Option: the number ends at the equals sign, and the
    // address, pattern and name each end at a dash.
    const auto equals = s.find('=');
    if (equals == std::string::npos) return {};
    std::array<std::string, Texts::kEditorColumns> cells;
    const std::string number = RemoveSpaces(std::string_view(s).substr(0, equals));
    // The leading character, written as F, is dropped without being compared. The guard is needed
    // because substr(1) throws on an empty string.
    cells[0] = number.empty() ? std::string() : number.substr(1);
    std::size_t at = equals + 1;
    for (std::size_t column = 1; column <= 3; ++column) {
        const auto dash = s.find('-', at);
        if (dash == std::string::npos) return {};
        const std::string_view part = std::string_view(s).substr(at, dash - at);
        // The name keeps its inner spaces; the address and pattern lose theirs.
        cells[column] = column == 3 ? std::string(part) : RemoveSpaces(part);
        at = dash + 1;
    }
    // Everything after the third dash is the option, further dashes included.
    cells[4] = s.substr(at);
    // A number or address that is not hex discards the cells filled so far, so a row is shown
    // either complete or empty.
    if (HexToValue(cells[0]).error || HexToValue(cells[1]).error) return {};
    return cells;
}

// The length is exact, so the caller removes spaces first; a pattern typed in groups of four then
// still passes.
bool isPattern(std::string_view pattern) {
    return pattern.size() == kPatternLength &&
           pattern.find_first_not_of("01Xx") == std::string_view::npos;
}

// An empty number or address cell reads as 0, but the pattern, name and option must be filled in.
// With a two-digit number, the part through the dash after the pattern takes 28 characters, which
// leaves 42 of the 70 for name, dash and option; the cut removes the end of the line.
std::optional<std::string> buildEditorLine(const std::array<std::string, Texts::kEditorColumns>& cells) {
    const auto number = readHex(cells[0], 0xFFFFFFFF);
    const auto address = readHex(cells[1], kLargestAddress);
    const std::string pattern = RemoveSpaces(cells[2]);
    if (!number || !address || !isPattern(pattern) || isBlank(cells[3]) || isBlank(cells[4])) return std::nullopt;
    std::string line = "F" + ValueToHex(*number, 2) + "=" + ValueToHex(*address, 6) + "-" + pattern + "-" + cells[3] +
                       "-" + cells[4];
    return cut(line, ChipRecord::kEditorLineCapacity);
}

std::string pageMessage(std::size_t page) {
    return std::string("Неправильно предоствлены данные на странице "_w) + "\"" +
           std::string(chipproperties::pageCaption(page)) + "\"";
}

}  // namespace

namespace chipproperties {

std::string_view windowCaption(PropertyMode mode) {
    return mode == PropertyMode::kAdd ? "Добавить новую микросхему в БД"_w : "Изменить параметры микросхемы"_w;
}

// An index past the table gives an empty text instead of reading beyond it. The lookups below
// follow the same rule, with 0 for the numeric ones.
std::string_view dataRowCaption(std::size_t row) { return row < Texts::kDataRows ? kDataRows[row].caption : ""; }

int dataRowDigits(std::size_t row) { return row < Texts::kDataRows ? kDataRows[row].digits : 0; }

std::uint32_t dataRowLargest(std::size_t row) {
    const int digits = dataRowDigits(row);
    // Six digits give (1 << 24) - 1 = FFFFFFh, two give FFh. The 64-bit shift keeps the formula
    // valid up to eight digits, where a 32-bit shift by 32 would be undefined.
    return digits == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{1} << (4 * digits)) - 1);
}

std::string_view pageCaption(std::size_t page) {
    constexpr std::string_view kPages[] = {"Поля Данных"_w, "Ред. Конфигурации"_w, "Доп. Функции"_w,
                                           "Доп. Параметры"_w};
    return page < std::size(kPages) ? kPages[page] : "";
}

std::string_view editorHeader(std::size_t column) {
    constexpr std::string_view kHeaders[] = {"№ Редактора"_w, "Адрес"_w, "Маска"_w, "Наз.Редактора"_w,
                                             "Опц.Редактора"_w};
    return column < std::size(kHeaders) ? kHeaders[column] : "";
}

std::string_view functionHeader(std::size_t column) {
    constexpr std::string_view kHeaders[] = {"№ Функции"_w, "Название Функции"_w};
    return column < std::size(kHeaders) ? kHeaders[column] : "";
}

std::string_view parameterHeader(std::size_t column) {
    constexpr std::string_view kHeaders[] = {"Код Параметра"_w, "Коментарий"_w};
    return column < std::size(kHeaders) ? kHeaders[column] : "";
}

}  // namespace chipproperties

ChipPropertyTexts FillDialog(const ChipRecord& record) {
    Texts texts;
    texts.group = record.GroupName;
    texts.chip = record.ChipName;
    texts.progType = hexWithSuffix(record.ProgType, 2);

    const auto values = areaValues(record);
    for (std::size_t area = 0; area < kAreas; ++area) {
        // The size sits in row 3 * area + 1: for area 2 that is row 7, and rows 6 to 8 are filled
        // or left empty together. ParseDialog reads empty cells as 0, so an absent area comes back
        // with size 0.
        if (values[3 * area + 1] == 0) continue;  // no such area: three empty cells
        for (std::size_t row = 3 * area; row < 3 * area + 3; ++row)
            texts.dataFields[row] = hexWithSuffix(values[row], kDataRows[row].digits);
    }
    for (std::size_t k = 0; k < Texts::kEditorRows; ++k) texts.editorLines[k] = splitEditorLine(record.EditorLines[k]);
    for (std::size_t k = 0; k < Texts::kFunRows; ++k)
        if (!isBlank(record.FunNames[k])) texts.funNames[k] = record.FunNames[k];
    for (std::size_t k = 0; k < Texts::kParamRows; ++k) {
        // The note decides whether a row is in use. A zero code cannot, because 0 with a note is
        // shown as an ordinary code.
        if (isBlank(record.ParamNotes[k])) continue;
        texts.paramCodes[k] = hexWithSuffix(record.ParamCodes[k], 2);
        texts.paramNotes[k] = record.ParamNotes[k];
    }
    return texts;
}

bool ParseDialog(const ChipPropertyTexts& texts, ChipRecord& record, std::string& message) {
    // Each message is set before the check it belongs to, so a bare return false already carries
    // the right text. A new stage must keep that order.
    message = "Неопределена группа для микросхемы"_w;
    if (isBlank(texts.group)) return false;
    record.GroupName = cut(texts.group, ChipRecord::kNameCapacity);

    message = "Неопределено название микросхемы"_w;
    if (isBlank(texts.chip)) return false;
    record.ChipName = cut(texts.chip, ChipRecord::kNameCapacity);

    message = "Неопределен тип программирования микросхемы"_w;
    // The limit is the range of the one-byte ProgType. Unlike a blank area cell, a blank type is
    // refused, since readNumber gives no value for it.
    const auto type = readNumber(texts.progType, 255);
    if (!type) return false;
    record.ProgType = static_cast<std::uint8_t>(*type);

    message = pageMessage(0);
    // Values are gathered here and written after all the rows have passed, so a wrong row leaves
    // the record's areas untouched. Blank rows keep the initial 0.
    std::array<std::uint32_t, Texts::kDataRows> values{};
    for (std::size_t row = 0; row < Texts::kDataRows; ++row) {
        if (isBlank(texts.dataFields[row])) continue;
        const auto value = readNumber(texts.dataFields[row], chipproperties::dataRowLargest(row));
        if (!value) return false;
        values[row] = *value;
    }
    setAreaValues(record, values);

    message = pageMessage(1);
    for (std::size_t k = 0; k < Texts::kEditorRows; ++k) {
        const auto& cells = texts.editorLines[k];
        // Five blank cells mean an unused row and clear its line; a partly filled row has to pass
        // buildEditorLine.
        if (std::all_of(cells.begin(), cells.end(), isBlank)) {
            record.EditorLines[k].clear();
            continue;
        }
        auto line = buildEditorLine(cells);
        if (!line) return false;
        record.EditorLines[k] = std::move(*line);
    }

    // Function names cannot be wrong, only blank or cut, so no message is prepared for page 2.
    for (std::size_t k = 0; k < Texts::kFunRows; ++k)
        record.FunNames[k] = isBlank(texts.funNames[k]) ? std::string() : cut(texts.funNames[k], ChipRecord::kFunNameCapacity);

    message = pageMessage(3);
    for (std::size_t k = 0; k < Texts::kParamRows; ++k) {
        const bool hasCode = !isBlank(texts.paramCodes[k]);
        const bool hasNote = !isBlank(texts.paramNotes[k]);
        // A code stored without its note would not be shown again, because FillDialog skips rows
        // with a blank note.
        if (hasCode && !hasNote) return false;
        if (!hasCode) {
            // A comment without a code documents nothing the device gets.
            record.ParamCodes[k] = 0;
            record.ParamNotes[k].clear();
            continue;
        }
        const auto code = readNumber(texts.paramCodes[k], 255);
        if (!code) return false;
        record.ParamCodes[k] = static_cast<std::uint8_t>(*code);
        record.ParamNotes[k] = cut(texts.paramNotes[k], ChipRecord::kParamNoteCapacity);
    }

    message.clear();
    return true;
}

PropertyOkResult PropertyOk(ChipStore& store, PropertyMode mode, const ChipPropertyTexts& texts,
                            OperatorMessages& messages) {
    ChipRecord record;
    std::string message;
    if (!ParseDialog(texts, record, message)) {
        messages.inform(OperatorMessages::Title::kError, message);
        return PropertyOkResult::kStayOpen;
    }
    const bool adding = mode == PropertyMode::kAdd;
    // In modify mode the key comes from the texts just parsed, so a changed group or name makes
    // the store look for that other chip.
    const ChipStore::Outcome outcome =
        adding ? store.addChip(record) : store.modifyChip(record.GroupName, record.ChipName, record);
    switch (outcome) {
        case ChipStore::Outcome::kTrue: return PropertyOkResult::kClose;
        case ChipStore::Outcome::kFalse:
            messages.inform(OperatorMessages::Title::kMessage,
                            std::string("Сохранение не будет выполнено."_w) + '\r' +
                                std::string(adding ? "Возможно указанная микросхема уже существует в БД."_w
                                                   : "Возможно указанная микросхема отсутствует в БД."_w));
            return PropertyOkResult::kStayOpen;
        case ChipStore::Outcome::kAbort:
            messages.inform(OperatorMessages::Title::kError, store.errorText());
            return PropertyOkResult::kClose;
    }
    // The cases above return for the three named outcomes; this covers a value outside them.
    return PropertyOkResult::kClose;
}
