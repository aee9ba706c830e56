#include "differencelist.h"

#include <QJsonObject>
#include <algorithm>

#include "consoleoutput.h"
#include "ops/joboutcome.h"
#include "text/hextext.h"

namespace {
// Differences listed without --json; the document carries them all.
constexpr std::size_t kShownDifferences = 20;

const char* areaName(MemoryArea area) {
    switch (area) {
        case MemoryArea::kProgram: return "program";
        case MemoryArea::kData: return "data";
        case MemoryArea::kIdentifier: return "identifier";
        case MemoryArea::kConfiguration: return "configuration";
    }
    return "";
}
}  // namespace

QJsonArray differencesJson(const JobOutcome& outcome) {
    QJsonArray out;
    for (const VerifyDifference& d : outcome.differences)
        out.append(QJsonObject{{QStringLiteral("area"), QString::fromLatin1(areaName(d.area))},
                               {QStringLiteral("address"), QString::fromStdString(ValueToHex(d.address, 6))},
                               {QStringLiteral("expected"), QString::fromStdString(ValueToHex(d.expected, 4))},
                               {QStringLiteral("read"), QString::fromStdString(ValueToHex(d.read, 4))}});
    return out;
}

void showDifferences(const JobOutcome& outcome, ConsoleOutput& output) {
    output.set(QStringLiteral("differences"), differencesJson(outcome));
    const std::size_t shown = std::min(outcome.differences.size(), kShownDifferences);
    for (std::size_t i = 0; i < shown; ++i) {
        const VerifyDifference& d = outcome.differences[i];
        output.text("  " + std::string(areaName(d.area)) + " " + ValueToHex(d.address, 6) + ": expected " +
                    ValueToHex(d.expected, 4) + ", read " + ValueToHex(d.read, 4));
    }
    if (outcome.differenceCount <= shown) return;
    const std::string more = std::to_string(outcome.differenceCount - shown) + " more";
    // The outcome keeps at most JobOutcome::kMaxDifferences of them.
    if (outcome.differences.size() == outcome.differenceCount)
        output.text("  ... " + more + " (--json lists all)");
    else
        output.text("  ... " + more + " (--json lists the first " + std::to_string(outcome.differences.size()) + ")");
}
