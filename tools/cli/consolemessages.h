#pragma once
// The operator's message boxes of the image flows, printed: an error box
// becomes an error line, a warning or message box a note, and the question
// of a box with Cancel is answered OK after its text has been printed,
// since the command itself was the operator's choice.

#include <string>

#include "text/operatormessages.h"

class ConsoleOutput;

class ConsoleMessages : public OperatorMessages {
public:
    explicit ConsoleMessages(ConsoleOutput& output) : m_output(output) {}

    void inform(Title title, std::string_view text) override;
    bool confirm(Title title, std::string_view text) override;

    // The text of the last error box (UTF-8, lines joined by "; "), empty
    // when none was shown.
    const std::string& lastError() const { return m_lastError; }

    // A message's text as one UTF-8 line.
    static std::string oneLine(std::string_view cp1251Text);

private:
    ConsoleOutput& m_output;
    std::string m_lastError;
};
