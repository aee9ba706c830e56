#include "consolemessages.h"

#include "consoleoutput.h"
#include "text/cp1251.h"

std::string ConsoleMessages::oneLine(std::string_view cp1251Text) {
    std::string line;
    for (const char c : cp1251Text) {
        if (c == '\r') line += "; ";
        else line += c;
    }
    return cp1251::toUtf8(line);
}

void ConsoleMessages::inform(Title title, std::string_view text) {
    if (title == Title::kError) return;
    m_output.warning(oneLine(titleText(title)) + " " + oneLine(text));
}

bool ConsoleMessages::confirm(Title title, std::string_view text) {
    m_output.warning(oneLine(titleText(title)) + " " + oneLine(text));
    return true;
}
