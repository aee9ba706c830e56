#pragma once
// The operator's message boxes as the core sees them. The window layer shows
// them as real boxes, the command-line tool prints them, tests answer them.
// Texts are Windows-1251; the lines of one message are joined by a lone
// carriage return (13), which the Qt edge turns into line breaks.

#include <string_view>

class OperatorMessages {
public:
    // The three titles a box may carry: "Сообщение!" for refusals and
    // questions, "Ошибка!" for errors, "Внимание!" for warnings.
    enum class Title { kMessage, kError, kWarning };

    virtual ~OperatorMessages() = default;

    // A box with the single button OK.
    virtual void inform(Title title, std::string_view text) = 0;
    // A box with OK and Cancel; true for OK.
    virtual bool confirm(Title title, std::string_view text) = 0;

    static std::string_view titleText(Title title);
};
