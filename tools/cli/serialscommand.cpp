#include "serialscommand.h"

#include <QJsonArray>
#include <QJsonObject>
#include <fstream>
#include <iterator>

#include "consoleoutput.h"
#include "files/filesystem.h"
#include "files/linktarget.h"
#include "production/serialjournal.h"
#include "production/serialnumbers.h"

namespace {
QString number(std::uint64_t value) { return QString::number(value); }

std::string joined(const std::vector<std::uint64_t>& numbers) {
    std::string text;
    for (const std::uint64_t n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}
}  // namespace

int runSerials(const CliOptions& options, ConsoleOutput& output) {
    const std::string& file = options.operands.front();
    const std::filesystem::path counter = linkTarget(file);
    bool missing = false;
    std::string error;
    const std::optional<std::uint64_t> next = readSerialCounter(platformFileSystem(), counter, missing, error);
    if (!next) {
        output.error(missing ? file + ": no such serial counter file" : error);
        return output.finish(ExitCode::kBadInput);
    }
    const std::filesystem::path journalPath = serialJournalPath(counter);
    std::ifstream in(journalPath, std::ios::binary);
    if (!in) {
        output.error(file + ": it has no journal (" + journalPath.string() + "), so nothing can be told of its numbers");
        return output.finish(ExitCode::kBadInput);
    }
    const std::string journal{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const SerialAccount account = accountSerials(journal, *next);

    output.text(file + ": the next number is " + std::to_string(*next));
    output.text("passed: " + std::to_string(account.passed));
    output.text("unused (failed units' numbers no later unit took): " +
                (account.unused.empty() ? std::string("none") : joined(account.unused)));
    if (account.unexplained.empty()) {
        output.text("taken with no end: none");
    } else {
        output.text("taken with no end (the unit was cut off by a crash or a power cut; its chip may hold the number):");
        for (const SerialAccount::Unexplained& u : account.unexplained)
            output.text("  " + std::to_string(u.serial) + "  taken " + u.utcTime + (u.port.empty() ? "" : " on " + u.port));
    }

    QJsonArray unused;
    for (const std::uint64_t n : account.unused) unused.append(number(n));
    QJsonArray unexplained;
    for (const SerialAccount::Unexplained& u : account.unexplained)
        unexplained.append(QJsonObject{{QStringLiteral("serial"), number(u.serial)},
                                       {QStringLiteral("taken"), QString::fromStdString(u.utcTime)},
                                       {QStringLiteral("port"), QString::fromStdString(u.port)}});
    output.set(QStringLiteral("next"), number(*next));
    output.set(QStringLiteral("passed"), static_cast<qint64>(account.passed));
    output.set(QStringLiteral("unused"), unused);
    output.set(QStringLiteral("unexplained"), unexplained);
    return output.finish(ExitCode::kDone);
}
