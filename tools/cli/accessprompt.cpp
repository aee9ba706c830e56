/*
 * Guards the firmware upgrade by weighing one hidden line against the stored password hashes.
 */
#include "accessprompt.h"

#include "console/terminalentry.h"
#include "qt/passwordstore.h"
#include "session/accesslevel.h"
#include "text/cp1251.h"

std::optional<CliFailure> checkUpgradeAccess() {
    const std::optional<std::string> entry = readHiddenLine("Level 1 password: ");
    if (!entry) return CliFailure{ExitCode::kBadInput, "upgrade: no password given on standard input"};
    // The lossy conversion has no failure path, so an unusual character still ends in the password
    // check.
    const std::string cpEntry = cp1251::fromUtf8Lossy(*entry);
    if (AccessLevelFor(cpEntry, PasswordStore().hashes()) < 1)
        return CliFailure{ExitCode::kBadInput, "upgrade: the password is not that of access level 1"};
    return std::nullopt;
}
