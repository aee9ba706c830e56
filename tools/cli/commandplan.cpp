#include "commandplan.h"

#include <QString>
#include <algorithm>
#include <limits>

#include <filesystem>
#include <fstream>

#include "chipdb/chipstore.h"
#include "chiplookup.h"
#include "clioptions.h"
#include "config/protection.h"
#include "configsettings.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "imagefileio.h"
#include "session/chipsession.h"
#include "text/cp1251.h"

namespace {
// The first firmware record of the database, for "upgrade" without --chip.
std::optional<CliFailure> findServiceRecord(ChipStore& store, ChipRecord& record) {
    for (int g = 0; g < store.groupCount(); ++g) {
        for (int c = 0; c < store.chipCount(g); ++c) {
            ChipRecord candidate;
            if (store.readChip(store.groupName(g), store.chipName(g, c), candidate) ==
                    ChipStore::Outcome::kTrue &&
                candidate.isService()) {
                record = candidate;
                return std::nullopt;
            }
        }
    }
    return CliFailure{ExitCode::kBadInput, "the chip database holds no programmer firmware record (give --chip)"};
}

// --chip auto --family GROUP: the group's chips with a device ID and the
// entries to read it with. Every way this can go wrong is a usage error
// found before the port opens.
std::optional<CliFailure> planFamily(const CliOptions& options, ChipStore& store, const ChipSession& session,
                                     CommandPlan& plan) {
    const std::string& command = options.command;
    if (command != "read" && command != "verify" && command != "blank")
        return CliFailure{ExitCode::kBadInput, "--chip auto: \"" + command +
                                                   "\" needs the chip named; auto picks it for read, verify and "
                                                   "blank only"};
    std::string groups;
    for (int g = 0; g < store.groupCount(); ++g)
        groups += (groups.empty() ? "" : ", ") + cp1251::toUtf8(store.groupName(g));
    if (options.family.empty())
        return CliFailure{ExitCode::kBadInput,
                          "--chip auto needs --family GROUP, the chip group whose entry reads the device ID (" +
                              groups + ")"};
    const std::string family = cp1251::fromUtf8Lossy(options.family);
    if (!store.findGroup(family))
        return CliFailure{ExitCode::kBadInput,
                          "--family " + options.family + ": no such chip group; give one of " + groups};
    FamilyDetection found = familyDetection(store, family, session.factsTable());
    if (found.entries.empty())
        return CliFailure{ExitCode::kBadInput, "--family " + options.family +
                                                   ": no chip of the group has a device ID to tell it by; name the "
                                                   "chip with --chip"};
    if (portList(options.port).size() > 1)
        return CliFailure{ExitCode::kBadInput,
                          "--chip auto runs on one port: each socket may hold another chip; name the chip with --chip"};
    plan.family = std::move(found);
    plan.familyName = family;
    return std::nullopt;
}

// The file a verify compares, when the chip and so the image's areas are
// known only once the port is open: that it can be read at all is checked
// before.
std::optional<CliFailure> checkReadable(const std::string& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return CliFailure{ExitCode::kBadInput, file + ": is a folder, not an image file"};
    if (!std::ifstream(file, std::ios::binary))
        return CliFailure{ExitCode::kBadInput, file + ": cannot be opened"};
    return std::nullopt;
}

// The kind of job a command runs, for the chip-type check before anything
// is loaded (every programming job is checked alike).
JobKind commandKind(const std::string& command) {
    if (command == "upgrade") return JobKind::kUpgrade;
    if (command == "version") return JobKind::kVersion;
    if (command == "verify") return JobKind::kVerify;
    if (command == "read") return JobKind::kRead;
    if (command == "blank") return JobKind::kBlankCheck;
    if (command == "erase" || command == "function") return JobKind::kFunction;
    if (command == "detect") return JobKind::kDetect;
    return JobKind::kProgramAll;
}

// --keep LIST on the programming of every area: data, id, or both; refused
// where the chip lacks the area or --areas programs it as well.
std::optional<CliFailure> keepAreas(const ChipRecord& chip, const std::string& list,
                                    const std::optional<std::string>& areas, std::vector<JobRequest>& requests) {
    bool data = false;
    bool id = false;
    std::size_t from = 0;
    while (from <= list.size()) {
        const std::size_t comma = std::min(list.find(',', from), list.size());
        const std::string name = list.substr(from, comma - from);
        if (name == "data") data = true;
        else if (name == "id") id = true;
        else return CliFailure{ExitCode::kBadInput, "--keep " + list + ": \"" + name + "\" is no area to keep (data, id)"};
        from = comma + 1;
    }
    const std::string chipName = cp1251::toUtf8(chip.qualifiedName());
    if (data && !chip.hasDataArea())
        return CliFailure{ExitCode::kBadInput, "--keep data: chip " + chipName + " has no data area"};
    if (id && !chip.hasIdArea())
        return CliFailure{ExitCode::kBadInput, "--keep id: chip " + chipName + " has no identifier area"};
    if (areas)
        return CliFailure{ExitCode::kBadInput, "--keep " + list + " with --areas " + *areas +
                                                   ": keeping an area erases the chip and programs every other area; "
                                                   "leave out --areas"};
    if (chip.FunNames[0].empty())
        return CliFailure{ExitCode::kBadInput,
                          "--keep: chip " + chipName + " has no erase (additional function 0; see \"info\")"};
    for (JobRequest& request : requests) {
        request.keepData = data;
        request.keepId = id;
    }
    return std::nullopt;
}

// The jobs of "program": all areas at once, or those --areas names in the
// window's order program, data, identifier, configuration. A list that
// names no area would program nothing and look done: it is refused.
std::optional<CliFailure> programRequests(const ChipRecord& chip, const std::optional<std::string>& list,
                                          std::vector<JobRequest>& requests) {
    if (!list) {
        requests.push_back({JobKind::kProgramAll, 0, {}});
        return std::nullopt;
    }
    const std::string& areas = *list;
    if (areas.find_first_not_of(',') == std::string::npos)
        return CliFailure{ExitCode::kBadInput, "--areas \"" + areas +
                                                   "\": name at least one area: p program, d data, i identifier, "
                                                   "c configuration (e.g. --areas p,c)"};
    struct Letter {
        char letter;
        bool present;
        JobKind kind;
    };
    const Letter letters[] = {{'p', chip.hasProgArea(), JobKind::kProgramProg},
                              {'d', chip.hasDataArea(), JobKind::kProgramData},
                              {'i', chip.hasIdArea(), JobKind::kProgramId},
                              {'c', chip.hasCfgArea(), JobKind::kProgramCfg}};
    bool wanted[4] = {};
    for (const char c : areas) {
        if (c == ',') continue;
        bool known = false;
        for (std::size_t i = 0; i < 4; ++i) {
            if (letters[i].letter != c) continue;
            known = true;
            if (!letters[i].present)
                return CliFailure{ExitCode::kBadInput,
                                  std::string("--areas ") + areas + ": the chip has no area '" + c + "'"};
            wanted[i] = true;
        }
        if (!known)
            return CliFailure{ExitCode::kBadInput,
                              "--areas " + areas + ": '" + std::string(1, c) + "' is none of p, d, i, c"};
    }
    for (std::size_t i = 0; i < 4; ++i)
        if (wanted[i]) requests.push_back({letters[i].kind, 0, {}});
    return std::nullopt;
}

// "function N": N must be the number of one of the chip's named
// functions; anything else is refused with the list to choose from, before
// the device is touched (a number wrapped round or read as 0 would run
// another function, the erase among them).
std::optional<CliFailure> functionRequest(const ChipRecord& chip, const std::string& operand,
                                          std::vector<JobRequest>& requests) {
    std::string choices;
    for (std::size_t k = 0; k < chip.FunNames.size(); ++k)
        if (!chip.FunNames[k].empty())
            choices += (choices.empty() ? "" : ", ") + std::to_string(k) + " " + cp1251::toUtf8(chip.FunNames[k]);
    const std::string name = cp1251::toUtf8(chip.qualifiedName());
    const std::optional<std::uint64_t> number = decimalNumber(operand, chip.FunNames.size() - 1);
    if (!number || chip.FunNames[static_cast<std::size_t>(*number)].empty()) {
        if (choices.empty())
            return CliFailure{ExitCode::kBadInput, "function " + operand + ": chip " + name +
                                                       " has no additional functions"};
        const bool isNumber = decimalNumber(operand, std::numeric_limits<std::uint64_t>::max()).has_value();
        const std::string what =
            isNumber ? "chip " + name + " has no additional function " + operand : "not a function number";
        return CliFailure{ExitCode::kBadInput,
                          "function " + operand + ": " + what + "; give one of the chip's: " + choices};
    }
    const int n = static_cast<int>(*number);
    requests.push_back({JobKind::kFunction, n, chip.FunNames[static_cast<std::size_t>(n)]});
    return std::nullopt;
}

// A configuration that locks the chip goes only where the command line
// says --allow-protect: the chip could no longer be read or verified.
std::optional<CliFailure> protectionRefusal(const ChipSession& session, const std::vector<JobRequest>& requests) {
    if (!session.chip().hasCfgArea() || std::none_of(requests.begin(), requests.end(), ProgramsConfiguration))
        return std::nullopt;
    const std::vector<ProtectionChoice> choices = ProtectingOptions(session.config());
    if (choices.empty()) return std::nullopt;
    return CliFailure{ExitCode::kBadInput,
                      "the configuration protects the chip (" + cp1251::toUtf8(ProtectionList(choices)) +
                          "): a protected chip can no longer be read or verified, and only a bulk erase "
                          "undoes it; give --allow-protect to program it, or --set the option off"};
}

}  // namespace

std::optional<CliFailure> planCommand(const CliOptions& options, ChipSession& session, ConsoleOutput& output,
                                      CommandPlan& plan) {
    const std::string& command = options.command;
    const std::string file = options.operands.empty() ? std::string() : options.operands.front();
    const bool upgrade = command == "upgrade";
    if (command != "version") {
        ChipStore store;
        if (auto failure = loadDatabase(store, options.db)) return failure;
        if (auto failure = loadChipFacts(session, options.db)) return failure;
        ChipRecord record;
        if (upgrade && options.chip.empty()) {
            if (auto failure = findServiceRecord(store, record)) return failure;
        } else if (options.chip == "auto") {
            if (auto failure = planFamily(options, store, session, plan)) return failure;
            record = plan.family->entries.front();
        } else {
            ChipLookup found = findChip(store, options.chip);
            if (found.failure) return found.failure;
            record = found.record;
        }
        const std::string name = cp1251::toUtf8(record.qualifiedName());
        // The window's check, made before any file is read.
        if (const std::string_view refusal = JobRefusal(record, commandKind(command)); !refusal.empty())
            return CliFailure{ExitCode::kBadInput,
                                 ConsoleMessages::oneLine(refusal) +
                                     (upgrade ? " (upgrade takes the programmer firmware record)"
                                              : " (the programmer firmware record serves \"upgrade\" only)")};
        if (auto failure = applyFoundChip(session, record, options.chip.empty() ? name : options.chip))
            return failure;
        output.set(QStringLiteral("chip"), QString::fromStdString(name));
        plan.chipName = name;
    }

    // Everything the command line can get wrong is found here, before the
    // port is opened: nothing the operator mistyped reaches a chip.
    std::vector<JobRequest>& requests = plan.requests;
    const ChipRecord& chip = session.chip();
    if (command == "program") {
        // The erase would take the areas the list leaves out with it.
        if (options.usedOnly && options.areas)
            return CliFailure{ExitCode::kBadInput,
                              "--used-only erases the whole chip first, so it programs every area: leave out --areas"};
        if (auto failure = programRequests(chip, options.areas, requests)) return failure;
        if (options.keep)
            if (auto failure = keepAreas(chip, *options.keep, options.areas, requests)) return failure;
    } else if (command == "verify") {
        requests.push_back({JobKind::kVerify, 0, {}});
    } else if (command == "read") {
        if (auto failure = checkSavePath(session, file)) return failure;
        requests.push_back({JobKind::kRead, 0, {}});
    } else if (command == "blank") {
        requests.push_back({JobKind::kBlankCheck, 0, {}});
    } else if (command == "erase") {
        if (chip.FunNames[0].empty())
            return CliFailure{ExitCode::kBadInput, "erase: chip " + cp1251::toUtf8(chip.qualifiedName()) +
                                                          " has no erase (additional function 0; see \"info\")"};
        requests.push_back({JobKind::kFunction, 0, chip.FunNames[0]});
    } else if (command == "function") {
        if (auto failure = functionRequest(chip, file, requests)) return failure;
    } else if (upgrade) {
        requests.push_back({JobKind::kUpgrade, 0, {}});
    } else if (command == "version") {
        requests.push_back({JobKind::kVersion, 0, {}});
    } else if (command == "detect") {
        if (chip.SignSize == 0)
            return CliFailure{ExitCode::kBadInput, "detect: chip " + cp1251::toUtf8(chip.qualifiedName()) +
                                                          " has no device ID to read; give a chip of the family "
                                                          "that has one (see \"info\")"};
        requests.push_back({JobKind::kDetect, 0, {}});
    }
    for (JobRequest& request : requests) {
        request.usedOnly = options.usedOnly;
        request.failFast = options.failFast;
        if (const std::string_view refusal = JobRefusal(chip, request); !refusal.empty())
            return CliFailure{ExitCode::kBadInput, std::string(request.keepData || request.keepId ? "--keep" : "--used-only") +
                                                       ": " + ConsoleMessages::oneLine(refusal)};
    }
    if (plan.family && command == "verify") return checkReadable(file);
    if (command == "program" || command == "verify" || upgrade) {
        if (auto failure = loadImageFile(session, file, options.force, upgrade ? "load" : command, output))
            return failure;
        if (auto failure = applyConfigSettings(session.config(), options.settings)) return failure;
        if (!options.allowProtect)
            if (auto failure = protectionRefusal(session, requests)) return failure;
    }
    return std::nullopt;
}
