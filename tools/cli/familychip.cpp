#include "familychip.h"

#include <QString>

#include "chiplookup.h"
#include "clioptions.h"
#include "commandplan.h"
#include "configsettings.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "imagefileio.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
std::string qualified(const ChipFactsTable::Entry& entry) {
    return cp1251::toUtf8(ChipRecord::qualifiedChipName(entry.group, entry.chip));
}
}  // namespace

std::optional<CliFailure> pickFamilyChip(DeviceRun& run, ChipSession& session, const CliOptions& options,
                                         CommandPlan& plan, ConsoleOutput& output) {
    const FamilyDetection& family = *plan.family;
    std::optional<std::uint16_t> idRead;
    std::vector<ChipFactsTable::Entry> named;
    for (const ChipRecord& entry : family.entries) {
        if (auto failure = applyFoundChip(session, entry, cp1251::toUtf8(entry.qualifiedName()))) return failure;
        const JobOutcome outcome = run.run({JobKind::kDetect, 0, {}});
        if (outcome.status != JobStatus::kDone)
            return CliFailure{exitCodeOf(outcome.status), "--chip auto: the device ID could not be read"};
        if (!outcome.deviceIdRead) continue;
        idRead = outcome.deviceIdRead;
        named = groupChipsNamedBy(session.factsTable(), plan.familyName, *idRead, entry.SignMask);
        if (!named.empty()) break;
    }
    const std::string familyName = cp1251::toUtf8(plan.familyName);
    const std::string id = idRead ? ValueToHex(*idRead, 4) : std::string("(none)");
    if (idRead) output.set(QStringLiteral("deviceId"), QString::fromStdString(id));
    if (named.empty())
        return CliFailure{ExitCode::kChipFailed, "--chip auto: device ID " + id + " names no chip of family " +
                                                     familyName +
                                                     " (an empty socket reads 0000 or 3FFF); name the chip with --chip"};
    if (named.size() > 1) {
        std::string list;
        for (const ChipFactsTable::Entry& entry : named) list += (list.empty() ? "" : ", ") + qualified(entry);
        return CliFailure{ExitCode::kBadInput, "--chip auto: device ID " + id + " names several chips of family " +
                                                   familyName + ": " + list + "; name one with --chip"};
    }
    const std::string name = qualified(named.front());
    for (const ChipRecord& chip : family.chips) {
        if (chip.ChipName != named.front().chip) continue;
        if (auto failure = applyFoundChip(session, chip, name)) return failure;
        break;
    }
    output.text("device ID " + id + ": " + name);
    output.set(QStringLiteral("chip"), QString::fromStdString(name));
    plan.chipName = name;
    const std::string file = options.operands.empty() ? std::string() : options.operands.front();
    if (options.command == "read") return checkSavePath(session, file);
    if (options.command == "verify") {
        if (auto failure = loadImageFile(session, file, options.force, "verify", output)) return failure;
        return applyConfigSettings(session.config(), options.settings);
    }
    return std::nullopt;
}
