#pragma once
// What the chip property dialog shows and reads back, without its widgets:
// every control's text as a Windows-1251 string, the record shown as such
// texts (FillDialog), the check of what was typed with the message of the
// first wrong part (ParseDialog), and the store behind the dialog's "Ok".
// The window only moves these texts in and out of its controls.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "chipdb/chiprecord.h"

class OperatorMessages;
class ChipStore;

struct ChipPropertyTexts {
    static constexpr std::size_t kDataRows = 15;
    static constexpr std::size_t kEditorRows = ChipRecord::kEditorLineCount;
    static constexpr std::size_t kEditorColumns = 5;  // number, address, pattern, name, option
    static constexpr std::size_t kFunRows = ChipRecord::kFunCount;
    static constexpr std::size_t kParamRows = ChipRecord::kParamCount;

    std::string group;     // the group name box
    std::string chip;      // the chip name field
    std::string progType;  // the programming type box
    // Page "Поля Данных": start, size and mask of the program, data,
    // identifier, signature and configuration areas.
    std::array<std::string, kDataRows> dataFields{};
    // Page "Ред. Конфигурации", one row per EditorLines element.
    std::array<std::array<std::string, kEditorColumns>, kEditorRows> editorLines{};
    std::array<std::string, kFunRows> funNames{};      // page "Доп. Функции"
    std::array<std::string, kParamRows> paramCodes{};  // page "Доп. Параметры", column 0
    std::array<std::string, kParamRows> paramNotes{};  // page "Доп. Параметры", column 1

    friend bool operator==(const ChipPropertyTexts&, const ChipPropertyTexts&) = default;
};

enum class PropertyMode : std::uint8_t { kAdd, kModify };

// The fixed texts of the dialog.
namespace chipproperties {
std::string_view windowCaption(PropertyMode mode);
std::string_view dataRowCaption(std::size_t row);  // row 0..14
// Hex digits shown in a row of page "Поля Данных" and the largest value it takes.
int dataRowDigits(std::size_t row);
std::uint32_t dataRowLargest(std::size_t row);
std::string_view pageCaption(std::size_t page);  // page 0..3
std::string_view editorHeader(std::size_t column);
std::string_view functionHeader(std::size_t column);
std::string_view parameterHeader(std::size_t column);
}  // namespace chipproperties

// A record as the dialog shows it: numbers as upper-case hex with "h",
// absent areas, editor lines, functions and parameters as empty cells.
ChipPropertyTexts FillDialog(const ChipRecord& record);

// Checks the texts stage by stage and writes every field of `record` (keys,
// type, areas, editor lines, functions, parameters). On the first wrong
// stage it stops and returns false; `message` then names that stage, and
// `record` may hold the fields of the stages before it. On success
// `message` is empty.
bool ParseDialog(const ChipPropertyTexts& texts, ChipRecord& record, std::string& message);

// What the dialog does after its "Ok".
enum class PropertyOkResult : std::uint8_t {
    kStayOpen,  // wrong input or a refused store; everything stays as typed
    kClose,     // stored, or the store failed and said so; refresh the editor's lists and close
};

// "Ok": ParseDialog, then addChip (add) or modifyChip of the record's
// own key (modify). Wrong input and refusals are shown through `messages`,
// as is the store's error text after a failure.
PropertyOkResult PropertyOk(ChipStore& store, PropertyMode mode, const ChipPropertyTexts& texts,
                            OperatorMessages& messages);
