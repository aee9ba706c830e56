/*
 * Takes a command from a database path and a chip name to a session with that chip current. Paths
 * and names arrive in UTF-8 and are converted to Windows-1251 for the store, whose texts are
 * converted back for messages. The database must be loaded before findChip, and the record it
 * finds is what applyFoundChip hands to the session. Failures come back as values with a message
 * for the user.
 */
#include "chiplookup.h"

#include <vector>

#include "chipdb/chipfacts.h"
#include "chipdb/chipstore.h"
#include "consolemessages.h"
#include "session/chipsession.h"
#include "text/cp1251.h"

std::optional<CliFailure> loadDatabase(ChipStore& store, const std::string& path) {
    const std::optional<std::string> cpPath = cp1251::fromUtf8(path);
    if (!cpPath) return CliFailure{ExitCode::kBadInput, "chip database " + path + ": the name cannot be stored"};
    if (!store.loadDatabase(*cpPath))
        return CliFailure{ExitCode::kBadInput,
                          "chip database " + path + ": " + cp1251::toUtf8(store.errorText()) +
                              " (give another with --db FILE)"};
    return std::nullopt;
}

std::optional<CliFailure> loadChipFacts(ChipSession& session, const std::string& databasePath) {
    ChipFactsTable table;
    const ChipDbError error = readChipFacts(platformFileSystem(), chipFactsPath(databasePath), table);
    if (!error.ok()) return CliFailure{ExitCode::kBadInput, "chip facts " + error.message};
    // Reached only after a clean read, so a damaged file leaves the session's table untouched.
    session.setFactsTable(std::move(table));
    return std::nullopt;
}

ChipLookup findChip(ChipStore& store, const std::string& name) {
    ChipLookup out;
    const std::optional<std::string> cpName = cp1251::fromUtf8(name);
    if (!cpName) {
        out.failure = CliFailure{ExitCode::kBadInput, "unknown chip \"" + name + "\""};
        return out;
    }
    std::string group;
    std::string chip = *cpName;
    // Only the first slash divides: "A/B/C" means chip "B/C" in group "A". With nothing before the
    // slash, group stays empty and all groups are searched.
    if (const auto slash = cpName->find('/'); slash != std::string::npos) {
        group = cpName->substr(0, slash);
        chip = cpName->substr(slash + 1);
    }
    std::vector<std::string> groups;
    // The scan goes on after a hit, since a second one makes the name ambiguous.
    for (int g = 0; g < store.groupCount(); ++g) {
        const std::string groupName = store.groupName(g);
        if (!group.empty() && groupName != group) continue;
        for (int c = 0; c < store.chipCount(g); ++c)
            if (store.chipName(g, c) == chip) groups.push_back(groupName);
    }
    if (groups.empty()) {
        out.failure = CliFailure{ExitCode::kBadInput,
                                 "unknown chip \"" + name + "\" in " + cp1251::toUtf8(store.databasePath()) +
                                     " (\"brisel18-cli chips\" lists them)"};
        return out;
    }
    if (groups.size() > 1) {
        std::string choices;
        for (const std::string& g : groups) choices += " " + cp1251::toUtf8(ChipRecord::qualifiedChipName(g, chip));
        out.failure = CliFailure{ExitCode::kBadInput, "chip \"" + name + "\" is in several groups, name one of:" + choices};
        return out;
    }
    // One group is left here. If the read fails, failure is set and record must not be used, so
    // callers look at failure first.
    if (store.readChip(groups.front(), chip, out.record) != ChipStore::Outcome::kTrue)
        out.failure = CliFailure{ExitCode::kBadInput, "chip \"" + name + "\": " + cp1251::toUtf8(store.errorText())};
    return out;
}

std::optional<CliFailure> applyFoundChip(ChipSession& session, const ChipRecord& record, const std::string& name) {
    const std::vector<std::string> errors = session.applyChip(record);
    if (errors.empty()) return std::nullopt;
    std::string text;
    // Several errors become one line, parted as in "first; second".
    for (const std::string& error : errors) text += (text.empty() ? "" : "; ") + ConsoleMessages::oneLine(error);
    return CliFailure{ExitCode::kBadInput, "chip " + name + ": " + text};
}
