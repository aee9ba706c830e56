#include "console/terminalentry.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

bool inputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

std::optional<std::string> readHiddenLine(std::string_view prompt) {
    const bool terminal = inputIsTerminal();
    termios saved{};
    // Only a terminal whose settings could be read gets them back.
    bool quiet = false;
    if (terminal) {
        std::fwrite(prompt.data(), 1, prompt.size(), stderr);
        std::fflush(stderr);
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios noEcho = saved;
            noEcho.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            quiet = tcsetattr(STDIN_FILENO, TCSANOW, &noEcho) == 0;
        }
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (quiet) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (terminal) {
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
