#include "listcommands.h"

#include <QJsonArray>
#include <QJsonObject>

#include "chipdb/chipstore.h"
#include "session/chipfilter.h"
#include "session/chipsession.h"
#include "session/imagechecksum.h"
#include "chiplookup.h"
#include "configsettings.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "imagefileio.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
QString q(std::string_view cp1251Text) { return QString::fromStdString(cp1251::toUtf8(cp1251Text)); }

int fail(ConsoleOutput& output, const CliFailure& failure) {
    output.error(failure.message);
    return output.finish(failure.code);
}
}  // namespace

int runChips(const CliOptions& options, ConsoleOutput& output) {
    ChipStore store;
    if (auto failure = loadDatabase(store, options.db)) return fail(output, *failure);
    std::vector<std::vector<std::string>> lists(static_cast<std::size_t>(store.groupCount()));
    for (int g = 0; g < store.groupCount(); ++g)
        for (int c = 0; c < store.chipCount(g); ++c) lists[static_cast<std::size_t>(g)].push_back(store.chipName(g, c));
    // "chips 877": the chips whose names hold the text, in the groups that have some.
    const bool filtered = !options.operands.empty();
    const auto matches = MatchingChips(lists, filtered ? cp1251::fromUtf8Lossy(options.operands.front()) : "");
    QJsonArray groups;
    for (int g = 0; g < store.groupCount(); ++g) {
        const auto& shown = matches[static_cast<std::size_t>(g)];
        if (filtered && shown.empty()) continue;
        const std::string group = store.groupName(g);
        output.text(cp1251::toUtf8(group) + ":");
        QJsonArray chips;
        for (const int c : shown) {
            const std::string& chip = lists[static_cast<std::size_t>(g)][static_cast<std::size_t>(c)];
            output.text("  " + cp1251::toUtf8(chip));
            chips.append(q(chip));
        }
        groups.append(QJsonObject{{QStringLiteral("group"), q(group)}, {QStringLiteral("chips"), chips}});
    }
    output.set(QStringLiteral("groups"), groups);
    return output.finish(ExitCode::kDone);
}

int runInfo(const CliOptions& options, ConsoleOutput& output) {
    ChipStore store;
    if (auto failure = loadDatabase(store, options.db)) return fail(output, *failure);
    ChipLookup found = findChip(store, options.chip);
    if (found.failure) return fail(output, *found.failure);
    ChipSession session;
    // The facts first: the checksum leaves out the chip's calibration word.
    if (auto failure = loadChipFacts(session, options.db)) return fail(output, *failure);
    if (auto failure = applyFoundChip(session, found.record, options.chip)) return fail(output, *failure);
    const bool hasImage = !options.operands.empty();
    if (hasImage) {
        if (auto failure = loadImageFile(session, options.operands.front(), options.force, "info", output))
            return fail(output, *failure);
        if (auto failure = applyConfigSettings(session.config(), options.settings)) return fail(output, *failure);
    }
    const ChipRecord& chip = session.chip();
    output.text(cp1251::toUtf8(chip.qualifiedName()) +
                (chip.isService() ? " (programmer firmware record)" : ""));

    struct AreaRow {
        const char* name;
        bool present;
        std::uint32_t start;
        std::uint32_t size;
        std::uint16_t mask;
    };
    const AreaRow areas[] = {
        {"program", chip.hasProgArea(), chip.ProgStart, chip.ProgSize, chip.ProgMask},
        {"data", chip.hasDataArea(), chip.DataStart, chip.DataSize, chip.DataMask},
        {"identifier", chip.hasIdArea(), chip.IdStart, chip.IdSize, chip.IdMask},
        {"signature", chip.hasSignArea(), chip.SignStart, chip.SignSize, chip.SignMask},
        {"configuration", chip.hasCfgArea(), chip.CfgStart, chip.CfgSize, chip.CfgMask},
    };
    output.text("Areas (word addresses):");
    QJsonArray areaList;
    for (const AreaRow& a : areas) {
        if (!a.present) continue;
        const std::string start = ValueToHex(a.start, 6);
        const std::string mask = ValueToHex(a.mask, 4);
        std::string name(a.name);
        name.resize(14, ' ');
        output.text("  " + name + start + " +" + std::to_string(a.size) + " words, mask " + mask);
        areaList.append(QJsonObject{{QStringLiteral("area"), QString::fromLatin1(a.name)},
                                    {QStringLiteral("start"), QString::fromStdString(start)},
                                    {QStringLiteral("size"), static_cast<qint64>(a.size)},
                                    {QStringLiteral("mask"), QString::fromStdString(mask)}});
    }
    output.set(QStringLiteral("areas"), areaList);

    QJsonArray fields;
    const ConfigGrid& grid = session.config();
    if (chip.hasCfgArea()) output.text("Configuration fields (--set FIELD=OPTION):");
    for (int f = 0; chip.hasCfgArea() && f < ConfigGrid::kFieldCount; ++f) {
        const ConfigField& field = grid.field(f);
        if (!field.hasOptions()) continue;
        std::string line = "  " + cp1251::toUtf8(field.caption()) + " @" + ValueToHex(field.fieldAddress(), 6) + ": ";
        QJsonArray items;
        for (std::size_t i = 0; i < field.options().size(); ++i) {
            const std::string& item = field.options()[i];
            line += (i == 0 ? std::string() : std::string(kOptionSeparator)) + cp1251::toUtf8(item);
            items.append(q(item));
        }
        output.text(line);
        fields.append(QJsonObject{{QStringLiteral("field"), q(field.caption())},
                                  {QStringLiteral("address"), QString::fromStdString(ValueToHex(field.fieldAddress(), 6))},
                                  {QStringLiteral("options"), items}});
    }
    output.set(QStringLiteral("fields"), fields);

    QJsonArray functions;
    bool header = false;
    for (std::size_t k = 0; k < chip.FunNames.size(); ++k) {
        if (chip.FunNames[k].empty()) continue;
        if (!header) output.text("Additional functions (\"function N\", 0 is \"erase\"):");
        header = true;
        output.text("  " + std::to_string(k) + " " + cp1251::toUtf8(chip.FunNames[k]));
        functions.append(QJsonObject{{QStringLiteral("number"), static_cast<int>(k)},
                                     {QStringLiteral("caption"), q(chip.FunNames[k])}});
    }
    output.set(QStringLiteral("functions"), functions);

    if (!chip.isService()) {
        const ImageChecksum checksum = imageChecksum(session);
        output.text(std::string(hasImage ? "Checksum: " : "Checksum (blank chip): ") + ValueToHex(checksum.value, 4) +
                    (checksum.protectedChip ? " (code protection on: the sum of an unprotected chip)" : ""));
        output.set(QStringLiteral("checksum"), QString::fromStdString(ValueToHex(checksum.value, 4)));
        output.set(QStringLiteral("checksumProtected"), checksum.protectedChip);
    }
    output.set(QStringLiteral("chip"), q(chip.qualifiedName()));
    return output.finish(ExitCode::kDone);
}
