#include "jobcommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <map>
#include <set>

#include "accessprompt.h"
#include "commandjobs.h"
#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "familychip.h"
#include "imagefileio.h"
#include "interrupts.h"
#include "nextunitprompt.h"
#include "portfleet.h"
#include "productionline.h"
#include "productionsetup.h"
#include "qt/comportmap.h"
#include "session/chipsession.h"

namespace {
int fail(ConsoleOutput& output, const CliFailure& failure) {
    output.error(failure.message);
    return output.finish(failure.code);
}

// The end of a run: a run an interrupt stopped exits 128 + its signal,
// whatever the job came to.
int finishRun(ConsoleOutput& output, ExitCode code) { return output.finish(interrupts::exitCodeAfter(code)); }

// The commands one programmer at a time is not all a line needs for.
bool takesSeveralPorts(const std::string& command) {
    return command == "program" || command == "verify" || command == "read" || command == "blank" ||
           command == "erase";
}

// Two names of one device would run two jobs on one line, their frames
// interleaved: the names, through links and the port map, must lead to
// different devices. A name that leads nowhere is left to its port's open.
std::optional<CliFailure> checkDistinctDevices(const CliOptions& options, const std::vector<std::string>& ports) {
    const ComPortMap map;
    std::map<std::pair<dev_t, ino_t>, std::string> seen;
    for (const std::string& port : ports) {
        const std::string path = map.deviceOf(QString::fromStdString(port)).toLocal8Bit().toStdString();
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0) continue;
        // A device is its number, whichever node of it is named.
        const std::pair<dev_t, ino_t> key = S_ISCHR(info.st_mode) ? std::pair<dev_t, ino_t>{info.st_rdev, 0}
                                                                   : std::pair<dev_t, ino_t>{info.st_dev, info.st_ino};
        const auto [it, fresh] = seen.emplace(key, port);
        if (!fresh)
            return CliFailure{ExitCode::kBadInput, "--port " + options.port + ": " + it->second + " and " + port +
                                                       " are one device; name each programmer once"};
    }
    return std::nullopt;
}

// The ports of --port: named once each, and several only where the command
// runs on several.
std::optional<CliFailure> checkPorts(const CliOptions& options, const std::vector<std::string>& ports,
                                     const ChipSession& session) {
    std::set<std::string> seen;
    for (const std::string& port : ports) {
        if (port.empty()) return CliFailure{ExitCode::kBadInput, "--port " + options.port + ": an empty port name"};
        if (!seen.insert(port).second)
            return CliFailure{ExitCode::kBadInput, "--port " + options.port + ": " + port + " is named twice"};
    }
    if (ports.size() == 1) return std::nullopt;
    if (!takesSeveralPorts(options.command))
        return CliFailure{ExitCode::kBadInput, "\"" + options.command + "\" runs on one port only"};
    if (auto failure = checkDistinctDevices(options, ports)) return failure;
    if (options.command == "read")
        for (const std::string& port : ports)
            if (auto failure = checkSavePath(session, portFileName(options.operands.front(), port))) return failure;
    return std::nullopt;
}

// "program" chip after chip (--loop), or one unit (--serial, --log) on one
// port: each programmed, verified, numbered and logged.
int productionLoop(DeviceRun& run, ChipSession& session, ProductionLine& line, const CliOptions& options,
                   ConsoleOutput& output) {
    ProductionLine::Tally tally;
    for (int n = 1;; ++n) {
        if (options.loop) output.text("--- chip " + std::to_string(n) + " ---");
        if (!line.runUnit(run, session, options.port, n, output, tally) || !options.loop) break;
        if (!nextUnitWanted("Next chip in place: Enter; q and Enter to end. ")) break;
    }
    tally.report(output);
    return finishRun(output, tally.exitCode());
}
}  // namespace

int runDeviceCommand(const CliOptions& options, ConsoleOutput& output) {
    ChipSession session;
    CommandPlan plan;
    if (auto failure = planCommand(options, session, output, plan)) return fail(output, *failure);
    const std::string file = options.operands.empty() ? std::string() : options.operands.front();
    const std::vector<std::string> ports = portList(options.port);
    if (auto failure = checkPorts(options, ports, session)) return fail(output, *failure);
    ProductionSetup production;
    if (options.command == "program")
        if (auto failure = setUpProduction(options, session, file, production, output)) return fail(output, *failure);
    if (options.command == "upgrade") {
        if (auto failure = checkUpgradeAccess()) {
            // A password entry the operator broke off is their cancel.
            if (interrupts::received() != 0) return finishRun(output, ExitCode::kCancelled);
            return fail(output, *failure);
        }
    }
    // Stopped before the device was asked for anything.
    if (interrupts::received() != 0) return finishRun(output, ExitCode::kCancelled);

    if (ports.size() > 1) return runFleet(options, ports, plan, production, output);
    DeviceRun run(output, session, options, isatty(STDERR_FILENO) != 0);
    if (auto failure = run.open(options.port)) return fail(output, *failure);
    if (plan.family)
        if (auto failure = pickFamilyChip(run, session, options, plan, output)) {
            // Stopped by the operator while the ID was read.
            if (interrupts::received() != 0) return finishRun(output, ExitCode::kCancelled);
            return fail(output, *failure);
        }
    if (production.units) {
        ProductionLine line(production, plan.requests, plan.chipName);
        return productionLoop(run, session, line, options, output);
    }
    return finishRun(output, runCommandJobs(run, session, options.command, plan, file, output));
}
