#pragma once
// The operator's message boxes of the image flows, printed: a warning or
// message box becomes a warning (standard error, or the JSON document's
// "warnings"), and the question of a box
// with Cancel is answered OK after its text has been printed, since the
// command itself was the operator's choice. An error box is left out: the
// flow returns the same text, and the command prints it with the file's
// name and line.

#include <string>

#include "text/operatormessages.h"

class ConsoleOutput;

class ConsoleMessages : public OperatorMessages {
public:
    explicit ConsoleMessages(ConsoleOutput& output) : m_output(output) {}

    void inform(Title title, std::string_view text) override;
    bool confirm(Title title, std::string_view text) override;

    // A message's text (Windows-1251, lines joined by carriage returns) as
    // one UTF-8 line, its lines joined by "; ".
    static std::string oneLine(std::string_view cp1251Text);

private:
    ConsoleOutput& m_output;
};
