#include "floorcommands.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cstdio>

#include "chipdb/chipstore.h"
#include "chiplookup.h"
#include "clioptions.h"
#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "floor/floorschema.h"
#include "floor/floorstore.h"
#include "floorlink.h"
#include "production/csvtext.h"
#include "productionsetup.h"
#include "qt/filedigest.h"
#include "session/chipsession.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
int fail(ConsoleOutput& output, const CliFailure& failure) {
    output.error(failure.message);
    return output.finish(failure.code);
}

int usageFailure(ConsoleOutput& output, const std::string& message) {
    return fail(output, {ExitCode::kBadInput, message + " (brisel18-cli floor --help)"});
}

QString q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString number(std::uint64_t value) { return QString::number(value); }

std::string operand(const CliOptions& options, std::size_t i) {
    return i < options.operands.size() ? options.operands[i] : std::string();
}

std::string yieldText(std::uint64_t passed, std::uint64_t failed) {
    if (passed + failed == 0) return "-";
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(passed) / static_cast<double>(passed + failed));
    return text;
}

std::string stampText(const FloorBatch& batch) {
    return ValueToHex(batch.stamp.address, 4) + "h " + (batch.stamp.format == SerialFormat::kRaw ? "raw" : "retlw") +
           " x" + std::to_string(batch.stamp.words);
}

// The floor the command names, connected (and its schema checked).
std::unique_ptr<FloorStore> connectedFloor(const CliOptions& options, ConsoleOutput& output, int& exitStatus) {
    std::string connection;
    if (auto failure = floorConnectionText(options, connection)) {
        exitStatus = fail(output, *failure);
        return nullptr;
    }
    std::string error;
    std::unique_ptr<FloorStore> floor = FloorStore::connect(connection, error);
    if (!floor) exitStatus = fail(output, {ExitCode::kLinkFailure, error});
    return floor;
}

int initFloor(const CliOptions& options, ConsoleOutput& output) {
    std::string connection;
    if (auto failure = floorConnectionText(options, connection)) return fail(output, *failure);
    std::string error;
    const std::unique_ptr<FloorStore> floor = FloorStore::initialize(connection, error);
    if (!floor) return fail(output, {ExitCode::kLinkFailure, error});
    output.text("floor " + floor->describe() + ": ready, schema version " + std::to_string(kFloorSchemaVersion));
    output.set(QStringLiteral("schema"), kFloorSchemaVersion);
    return output.finish(ExitCode::kDone);
}

// A batch as "batch new" gives it, checked against the chip database
// before the floor is asked.
std::optional<CliFailure> newBatch(const CliOptions& options, const std::string& name, FloorBatch& batch) {
    const auto usage = [](std::string message) { return CliFailure{ExitCode::kBadInput, std::move(message)}; };
    if (options.chip.empty() || !options.image || !options.serialFirst || !options.serialLast)
        return usage("\"floor batch new NAME\" needs --chip, --image, --serial-first, --serial-last and --serial-at");
    ChipStore store;
    if (auto failure = loadDatabase(store, options.db)) return failure;
    ChipLookup found = findChip(store, options.chip);
    if (found.failure) return found.failure;
    if (auto failure = serialStampOptions(options, found.record, batch.stamp)) return failure;
    const std::optional<std::uint64_t> first = serialNumberText(*options.serialFirst);
    const std::optional<std::uint64_t> last = serialNumberText(*options.serialLast);
    if (!first) return usage("--serial-first " + *options.serialFirst + ": give a decimal number, or hex with a trailing h");
    if (!last) return usage("--serial-last " + *options.serialLast + ": give a decimal number, or hex with a trailing h");
    if (*last < *first) return usage("--serial-last " + *options.serialLast + " is below --serial-first");
    if (const std::uint64_t largest = largestSerial(found.record, batch.stamp); *last > largest)
        return usage("--serial-last " + *options.serialLast + ": larger than " + std::to_string(batch.stamp.words) +
                     " words can hold (" + std::to_string(largest) + ")");
    const std::optional<FailedNumbers> failed = failedNumbersNamed(options.failedNumbers.value_or("reuse"));
    if (!failed) return usage("--failed " + *options.failedNumbers + ": give reuse or void");
    batch.imageSha256 = fileSha256(QString::fromStdString(*options.image));
    if (batch.imageSha256.empty()) return usage("--image " + *options.image + ": the file cannot be read");
    batch.name = name;
    batch.chip = cp1251::toUtf8(found.record.qualifiedName());
    batch.first = *first;
    batch.last = *last;
    batch.failed = *failed;
    return std::nullopt;
}

QJsonObject batchJson(const FloorBatch& batch) {
    return {{QStringLiteral("name"), q(batch.name)},
            {QStringLiteral("chip"), q(batch.chip)},
            {QStringLiteral("imageSha256"), q(batch.imageSha256)},
            {QStringLiteral("first"), number(batch.first)},
            {QStringLiteral("last"), number(batch.last)},
            {QStringLiteral("failed"), q(failedNumbersName(batch.failed))},
            {QStringLiteral("stamp"), q(stampText(batch))}};
}

int batchCommand(const CliOptions& options, ConsoleOutput& output) {
    const std::string action = operand(options, 1);
    if (action == "new") {
        const std::string name = operand(options, 2);
        if (name.empty()) return usageFailure(output, "\"floor batch new\" needs the batch's NAME");
        FloorBatch batch;
        if (auto failure = newBatch(options, name, batch)) return fail(output, *failure);
        int status = 0;
        const std::unique_ptr<FloorStore> floor = connectedFloor(options, output, status);
        if (!floor) return status;
        std::string error;
        if (!floor->createBatch(batch, error)) return fail(output, {ExitCode::kBadInput, error});
        output.text("batch " + name + ": " + batch.chip + ", numbers " + std::to_string(batch.first) + " to " +
                    std::to_string(batch.last) + " at " + stampText(batch) + ", failed units' numbers: " +
                    failedNumbersName(batch.failed));
        output.set(QStringLiteral("batch"), batchJson(batch));
        return output.finish(ExitCode::kDone);
    }
    if (action == "list" && options.operands.size() == 2) {
        int status = 0;
        const std::unique_ptr<FloorStore> floor = connectedFloor(options, output, status);
        if (!floor) return status;
        std::string error;
        const std::optional<std::vector<FloorBatch>> batches = floor->batches(error);
        if (!batches) return fail(output, {ExitCode::kLinkFailure, error});
        QJsonArray list;
        if (batches->empty()) output.text("the floor has no batch yet (\"floor batch new NAME ...\" makes one)");
        for (const FloorBatch& batch : *batches) {
            output.text(batch.name + "  " + batch.chip + "  " + std::to_string(batch.first) + "-" +
                        std::to_string(batch.last) + "  " +
                        stampText(batch) + "  failed: " + failedNumbersName(batch.failed));
            list.append(batchJson(batch));
        }
        output.set(QStringLiteral("batches"), list);
        return output.finish(ExitCode::kDone);
    }
    return usageFailure(output, "\"floor batch\" is \"batch new NAME ...\" or \"batch list\"");
}

constexpr const char* kReportCsvHeader =
    "batch,kind,station,port,number,passed,failed,yield,state,reserved_at,failing_step,report\r\n";

// A report's CSV lines: one per station and port, then one per open number.
std::string reportCsv(const FloorReport& report) {
    std::string text;
    const std::string batch = csvField(report.batch.name);
    for (const FloorLineTally& line : report.lines)
        text += batch + ",line," + csvField(line.station) + "," + csvField(line.port) + ",," +
                std::to_string(line.passed) + "," + std::to_string(line.failed) + "," +
                yieldText(line.passed, line.failed) + ",,,,\r\n";
    for (const FloorOpenNumber& open : report.open)
        text += batch + ",number," + csvField(open.station) + "," + csvField(open.port) + "," +
                std::to_string(open.number) + ",,,," + open.state + "," + open.reservedAt + "," +
                csvField(open.failingStep) + "," + csvField(open.failureText) + "\r\n";
    return text;
}

QJsonObject reportJson(const FloorReport& report) {
    QJsonArray lines;
    for (const FloorLineTally& line : report.lines)
        lines.append(QJsonObject{{QStringLiteral("station"), q(line.station)},
                                 {QStringLiteral("port"), q(line.port)},
                                 {QStringLiteral("passed"), static_cast<qint64>(line.passed)},
                                 {QStringLiteral("failed"), static_cast<qint64>(line.failed)}});
    QJsonArray open;
    for (const FloorOpenNumber& n : report.open)
        open.append(QJsonObject{{QStringLiteral("number"), number(n.number)},
                                {QStringLiteral("state"), q(n.state)},
                                {QStringLiteral("station"), q(n.station)},
                                {QStringLiteral("port"), q(n.port)},
                                {QStringLiteral("runId"), q(n.runId)},
                                {QStringLiteral("reservedAt"), q(n.reservedAt)},
                                {QStringLiteral("failingStep"), q(n.failingStep)},
                                {QStringLiteral("report"), q(n.failureText)}});
    QJsonObject batch = batchJson(report.batch);
    batch.insert(QStringLiteral("handedOut"), static_cast<qint64>(report.handedOut));
    batch.insert(QStringLiteral("passedNumbers"), static_cast<qint64>(report.passedNumbers));
    batch.insert(QStringLiteral("unitsPassed"), static_cast<qint64>(report.unitsPassed()));
    batch.insert(QStringLiteral("unitsFailed"), static_cast<qint64>(report.unitsFailed()));
    batch.insert(QStringLiteral("lines"), lines);
    batch.insert(QStringLiteral("open"), open);
    return batch;
}

// Why a number holds no passed unit, as the report says it.
std::string openReason(const FloorOpenNumber& open) {
    if (open.state == "reserved")
        return "reserved by " + open.station + " " + open.port + " at " + open.reservedAt +
               ", never finished (floor reconcile)";
    const std::string why = open.failingStep.empty() ? std::string("not started")
                                                     : open.failingStep + (open.failureText.empty() ? "" : ": " + open.failureText);
    return (open.state == "failed" ? "failed, for the next unit to take (" : "voided (") + why + ")";
}

void printReport(const FloorReport& report, ConsoleOutput& output) {
    const FloorBatch& batch = report.batch;
    output.text("batch " + batch.name + ": " + batch.chip + ", numbers " + std::to_string(batch.first) + "-" +
                std::to_string(batch.last) + ", " + std::to_string(report.handedOut) + " handed out, " +
                std::to_string(report.passedNumbers) + " on passed units");
    output.text("units: " + std::to_string(report.unitsPassed() + report.unitsFailed()) + ", passed " +
                std::to_string(report.unitsPassed()) + ", failed " + std::to_string(report.unitsFailed()) +
                ", yield " + yieldText(report.unitsPassed(), report.unitsFailed()));
    for (const FloorLineTally& line : report.lines)
        output.text("  " + line.station + " " + line.port + ": passed " + std::to_string(line.passed) + ", failed " +
                    std::to_string(line.failed) + ", yield " + yieldText(line.passed, line.failed));
    if (report.open.empty()) output.text("numbers without a passed unit: none");
    else output.text("numbers without a passed unit:");
    for (const FloorOpenNumber& open : report.open)
        output.text("  " + std::to_string(open.number) + "  " + openReason(open));
}

int reportCommand(const CliOptions& options, ConsoleOutput& output) {
    if (options.csv && options.json) return usageFailure(output, "--csv and --json: give one");
    int status = 0;
    const std::unique_ptr<FloorStore> floor = connectedFloor(options, output, status);
    if (!floor) return status;
    std::string error;
    std::vector<std::string> names;
    if (options.batch) {
        names.push_back(*options.batch);
    } else {
        const std::optional<std::vector<FloorBatch>> batches = floor->batches(error);
        if (!batches) return fail(output, {ExitCode::kLinkFailure, error});
        for (const FloorBatch& batch : *batches) names.push_back(batch.name);
    }
    std::vector<FloorReport> reports;
    for (const std::string& name : names) {
        std::optional<FloorReport> report = floor->report(name, error);
        if (!report) return fail(output, {ExitCode::kBadInput, error});
        reports.push_back(std::move(*report));
    }
    if (options.csv) {
        std::string text = kReportCsvHeader;
        for (const FloorReport& report : reports) text += reportCsv(report);
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : static_cast<int>(ExitCode::kBadInput);
    }
    QJsonArray list;
    for (const FloorReport& report : reports) {
        printReport(report, output);
        list.append(reportJson(report));
    }
    if (reports.empty()) output.text("the floor has no batch yet");
    output.set(QStringLiteral("batches"), list);
    return output.finish(ExitCode::kDone);
}
// Verifies the chip at --port against the batch's image with number in
// it: true when it is that unit, passed.
std::optional<CliFailure> verifyUnit(const CliOptions& options, const FloorBatch& batch, std::uint64_t number,
                                     ConsoleOutput& output, bool& verified) {
    const auto usage = [](std::string message) { return CliFailure{ExitCode::kBadInput, std::move(message)}; };
    if (options.port.empty() || !options.image)
        return usage("--pass N needs the chip verified first: --port P with it in the socket, --image FILE the batch's "
                     "image");
    CliOptions verify = options;
    verify.command = "verify";
    verify.operands = {*options.image};
    verify.chip = batch.chip;
    ChipSession session;
    CommandPlan plan;
    if (auto failure = planCommand(verify, session, output, plan)) return failure;
    if (fileSha256(QString::fromStdString(*options.image)) != batch.imageSha256)
        return usage("--image " + *options.image + " is not the image of batch " + batch.name);
    if (!stampSerial(session, batch.stamp, number)) return usage("the number cannot be written into the image");
    DeviceRun run(output, session, verify, isatty(STDERR_FILENO) != 0);
    if (auto failure = run.open(options.port)) return failure;
    const JobOutcome outcome = run.run({JobKind::kVerify, 0, {}});
    verified = outcome.status == JobStatus::kDone;
    if (!verified && outcome.status != JobStatus::kChipFailure)
        return CliFailure{exitCodeOf(outcome.status), "the chip could not be verified; number " +
                                                          std::to_string(number) + " stays reserved"};
    return std::nullopt;
}

int reconcileCommand(const CliOptions& options, ConsoleOutput& output) {
    if (!options.batch) return usageFailure(output, "\"floor reconcile\" needs --batch NAME");
    if (options.passNumber && options.voidNumber) return usageFailure(output, "--pass and --void: one number at a time");
    const std::optional<std::string>& given = options.passNumber ? options.passNumber : options.voidNumber;
    std::optional<std::uint64_t> settled;
    if (given) {
        settled = serialNumberText(*given);
        if (!settled) return usageFailure(output, (options.passNumber ? "--pass " : "--void ") + *given + ": not a number");
    }
    int status = 0;
    const std::unique_ptr<FloorStore> floor = connectedFloor(options, output, status);
    if (!floor) return status;
    std::string error;
    const std::optional<FloorBatch> batch = floor->batch(*options.batch, error);
    if (!batch) return fail(output, {ExitCode::kBadInput, error});
    if (settled) {
        // Only a reserved number is the supervisor's to end: found out
        // before any chip is read.
        const std::optional<FloorReport> report = floor->report(*options.batch, error);
        if (!report) return fail(output, {ExitCode::kLinkFailure, error});
        const bool reserved = std::any_of(report->open.begin(), report->open.end(), [&](const FloorOpenNumber& open) {
            return open.number == *settled && open.state == "reserved";
        });
        if (!reserved)
            return usageFailure(output, "number " + std::to_string(*settled) + " of batch " + batch->name +
                                            " is not reserved (\"floor reconcile --batch " + batch->name +
                                            "\" lists those that are)");
        bool passed = false;
        if (options.passNumber) {
            if (auto failure = verifyUnit(options, *batch, *settled, output, passed)) return fail(output, *failure);
            if (!passed)
                return fail(output, {ExitCode::kChipFailed, "the chip is not unit " + std::to_string(*settled) +
                                                                " of batch " + batch->name +
                                                                "; the number stays reserved (--void gives it up)"});
        }
        if (!floor->settle(*batch, *settled, passed, error)) return fail(output, {ExitCode::kBadInput, error});
        output.text("number " + std::to_string(*settled) + " of batch " + batch->name + ": " +
                    (passed ? "passed" : "voided"));
        return output.finish(ExitCode::kDone);
    }
    const std::optional<FloorReport> report = floor->report(*options.batch, error);
    if (!report) return fail(output, {ExitCode::kLinkFailure, error});
    QJsonArray reserved;
    for (const FloorOpenNumber& open : report->open) {
        if (open.state != "reserved") continue;
        output.text(std::to_string(open.number) + "  " + open.station + " " + open.port + "  reserved at " +
                    open.reservedAt + "  run " + open.runId);
        reserved.append(QJsonObject{{QStringLiteral("number"), number(open.number)},
                                    {QStringLiteral("station"), q(open.station)},
                                    {QStringLiteral("port"), q(open.port)},
                                    {QStringLiteral("reservedAt"), q(open.reservedAt)},
                                    {QStringLiteral("runId"), q(open.runId)}});
    }
    if (reserved.isEmpty()) output.text("batch " + batch->name + ": no number is left reserved");
    else
        output.text("each: verify its chip and \"--pass N --port P --image FILE\", or \"--void N\" when it is not "
                    "found or not good");
    output.set(QStringLiteral("reserved"), reserved);
    return output.finish(ExitCode::kDone);
}
}  // namespace

int runFloor(const CliOptions& options, ConsoleOutput& output) {
    const std::string action = operand(options, 0);
    const bool batchAction = action == "batch";
    if (!batchAction && options.operands.size() > 1)
        return usageFailure(output, "\"floor " + action + "\" takes no more operands");
    if (action == "init") return initFloor(options, output);
    if (batchAction) return batchCommand(options, output);
    if (action == "report") return reportCommand(options, output);
    if (action == "reconcile") return reconcileCommand(options, output);
    return usageFailure(output, "\"floor " + action + "\": give init, batch new NAME, batch list, report or reconcile");
}
