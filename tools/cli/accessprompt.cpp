#include "accessprompt.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "qt/passwordstore.h"
#include "session/accesslevel.h"
#include "text/cp1251.h"

namespace {
std::optional<std::string> readEntry() {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        std::fputs("Level 1 password: ", stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fputc('\n', stderr);
    }
    if (!got) return std::nullopt;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}
}  // namespace

std::optional<CliFailure> checkUpgradeAccess() {
    const std::optional<std::string> entry = readEntry();
    if (!entry) return CliFailure{ExitCode::kBadInput, "upgrade: no password given on standard input"};
    const std::string cpEntry = cp1251::fromUtf8Lossy(*entry);
    if (AccessLevelFor(cpEntry, PasswordStore().hashes()) < 1)
        return CliFailure{ExitCode::kBadInput, "upgrade: the password is not that of access level 1"};
    return std::nullopt;
}
