#include "portcommands.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

#include "consoleoutput.h"
#include "passwordreport.h"
#include "portreport.h"
#include "qt/passwordstore.h"
#include "qt/portlist.h"

namespace {
QString q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string portNames(const std::vector<int>& ports) {
    std::string names;
    for (const int number : ports) names += (names.empty() ? "COM" : ",COM") + std::to_string(number);
    return names.empty() ? "-" : names;
}

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// A port to check: its name as the operator gave it and the path it leads to.
struct Target {
    std::string name;
    std::string path;
};

bool opensNot(const PortCheckup& checkup) {
    for (const PortCheckup::Problem problem : checkup.problems())
        if (problem != PortCheckup::Problem::kModemManager && problem != PortCheckup::Problem::kSlowLatency)
            return true;
    return false;
}

// Prints each check, with the cure of a problem under it, and gives them as
// JSON; failed is set when one of them found a problem.
QJsonArray printChecks(const std::vector<CheckLine>& lines, ConsoleOutput& output, bool& failed) {
    QJsonArray checks;
    for (const CheckLine& line : lines) {
        failed = failed || !line.ok;
        output.text("  " + padded(line.check, 9) + padded(line.ok ? "ok" : "PROBLEM", 9) + line.finding);
        QJsonArray cure;
        for (const std::string& step : line.cure) {
            output.text(std::string(20, ' ') + step);
            cure.append(q(step));
        }
        checks.append(QJsonObject{{QStringLiteral("check"), q(line.check)},
                                  {QStringLiteral("ok"), line.ok},
                                  {QStringLiteral("finding"), q(line.finding)},
                                  {QStringLiteral("cure"), cure}});
    }
    return checks;
}
}  // namespace

int runPorts(const CliOptions&, ConsoleOutput& output) {
    const std::vector<PortListEntry> entries = listPorts(ComPortMap());
    std::size_t width = 6;
    for (const PortListEntry& entry : entries) width = std::max(width, entry.device.path.size());
    if (entries.empty()) output.text("no serial devices found");
    else output.text(padded("DEVICE", width + 2) + padded("PORT", 12) + padded("ACCESS", 8) + "WHAT");
    QJsonArray list;
    for (const PortListEntry& entry : entries) {
        const SerialDevice& device = entry.device;
        output.text(padded(device.path, width + 2) + padded(portNames(entry.ports), 12) +
                    padded(entry.accessible ? "yes" : "no", 8) + deviceSummary(device) +
                    (entry.accessible ? "" : " (brisel18-cli doctor --port " + device.path + " says why)"));
        const std::string indent(width + 2, ' ');
        if (!device.stableName.empty()) output.text(indent + "stable name " + device.stableName);
        if (!entry.mappedName.empty()) output.text(indent + "mapped as " + entry.mappedName);
        QJsonArray ports;
        for (const int number : entry.ports) ports.append(QStringLiteral("COM%1").arg(number));
        list.append(QJsonObject{{QStringLiteral("device"), q(device.path)},
                                {QStringLiteral("ports"), ports},
                                {QStringLiteral("stableName"), q(device.stableName)},
                                {QStringLiteral("mappedAs"), q(entry.mappedName)},
                                {QStringLiteral("adapter"), q(device.adapterName())},
                                {QStringLiteral("driver"), q(device.driver)},
                                {QStringLiteral("vendorId"), q(device.vendorId)},
                                {QStringLiteral("productId"), q(device.productId)},
                                {QStringLiteral("serialNumber"), q(device.serialNumber)},
                                {QStringLiteral("access"), entry.accessible}});
    }
    output.set(QStringLiteral("ports"), list);
    return output.finish(ExitCode::kDone);
}

int runDoctor(const CliOptions& options, ConsoleOutput& output) {
    const ComPortMap map;
    std::vector<Target> targets;
    if (!options.port.empty()) {
        const QString device = map.deviceOf(q(options.port));
        if (device.isEmpty()) {
            output.error("--port " + options.port + ": give COM1..COM10 (see ports.ini) or a device path");
            return output.finish(ExitCode::kBadInput);
        }
        targets.push_back({options.port, device.toLocal8Bit().toStdString()});
    } else {
        for (const PortListEntry& entry : listPorts(map)) {
            const std::string name = entry.ports.empty() ? entry.device.path : portNames(entry.ports);
            targets.push_back({name, entry.device.path});
        }
        if (targets.empty()) output.text("no serial devices found; \"--port P\" checks a port all the same");
    }

    const UserIdentity user = UserIdentity::current();
    bool unopened = false;
    bool failed = false;
    QJsonArray checked;
    for (const Target& target : targets) {
        const PortCheckup checkup = checkPort(target.path, SystemRoots(), user);
        unopened = unopened || opensNot(checkup);
        output.text(target.name == target.path ? target.path : target.name + " -> " + target.path);
        const QJsonArray checks = printChecks(checkupLines(checkup), output, failed);
        checked.append(QJsonObject{{QStringLiteral("port"), q(target.name)},
                                   {QStringLiteral("path"), q(target.path)},
                                   {QStringLiteral("checks"), checks}});
    }
    output.set(QStringLiteral("doctor"), checked);

    const PasswordStore passwords;
    output.text("access passwords -> " + passwords.iniPath().toStdString());
    const QJsonArray passwordChecks = printChecks(passwordCheckLines(passwords), output, failed);
    output.set(QStringLiteral("passwords"),
               QJsonObject{{QStringLiteral("path"), passwords.iniPath()}, {QStringLiteral("checks"), passwordChecks}});

    if (unopened) return output.finish(ExitCode::kLinkFailure);
    return output.finish(failed ? ExitCode::kCheckFailed : ExitCode::kDone);
}
