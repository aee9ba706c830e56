/*
 * Gives each box title its fixed Windows-1251 text.
 */
#include "text/operatormessages.h"

#include "text/cp1251.h"

std::string_view OperatorMessages::titleText(Title title) {
    switch (title) {
        case Title::kMessage: return "Сообщение!"_w;
        case Title::kError: return "Ошибка!"_w;
        case Title::kWarning: return "Внимание!"_w;
    }
    // Reached only by a value outside the enumeration.
    return {};
}
