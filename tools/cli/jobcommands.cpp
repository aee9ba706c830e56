#include "jobcommands.h"

#include <poll.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>

#include "accessprompt.h"
#include "chipdb/tinibrisel.h"
#include "chiplookup.h"
#include "config/protection.h"
#include "configsettings.h"
#include "consoledisplay.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "consolepump.h"
#include "consoleturns.h"
#include "deviceconnection.h"
#include "imagefileio.h"
#include "interrupts.h"
#include "ops/jobrunner.h"
#include "ops/opstexts.h"
#include "qt/calibrationbackupfile.h"
#include "session/chipsession.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
// Differences listed without --json; the document carries them all.
constexpr std::size_t kShownDifferences = 20;

int fail(ConsoleOutput& output, const CliFailure& failure) {
    output.error(failure.message);
    return output.finish(failure.code);
}

// The first firmware record of the database, for "upgrade" without --chip.
std::optional<CliFailure> findServiceRecord(TIniBrisel& store, ChipRecord& record) {
    for (int g = 0; g < store.myGroupCount(); ++g) {
        for (int c = 0; c < store.myChipCount(g); ++c) {
            ChipRecord candidate;
            if (store.myReadChip(store.myGroupName(g), store.myChipName(g, c), candidate) ==
                    TIniBrisel::Outcome::kTrue &&
                candidate.isService()) {
                record = candidate;
                return std::nullopt;
            }
        }
    }
    return CliFailure{ExitCode::kBadInput, "the chip database holds no programmer firmware record (give --chip)"};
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
    return JobKind::kProgramAll;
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

const char* areaName(MemoryArea area) {
    switch (area) {
        case MemoryArea::kProgram: return "program";
        case MemoryArea::kData: return "data";
        case MemoryArea::kIdentifier: return "identifier";
        case MemoryArea::kConfiguration: return "configuration";
    }
    return "";
}

// [{"area", "address" (six hex digits), "expected", "read" (four)}], in
// the outcome's area and address order.
QJsonArray differencesJson(const JobOutcome& outcome) {
    QJsonArray out;
    for (const VerifyDifference& d : outcome.differences)
        out.append(QJsonObject{{QStringLiteral("area"), QString::fromLatin1(areaName(d.area))},
                               {QStringLiteral("address"), QString::fromStdString(ValueToHex(d.address, 6))},
                               {QStringLiteral("expected"), QString::fromStdString(ValueToHex(d.expected, 4))},
                               {QStringLiteral("read"), QString::fromStdString(ValueToHex(d.read, 4))}});
    return out;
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
    const std::string name = cp1251::toUtf8(chip.GroupName + "/" + chip.ChipName);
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

// The end of a run: a run an interrupt stopped exits 128 + its signal,
// whatever the job came to.
int finishRun(ConsoleOutput& output, ExitCode code) { return output.finish(interrupts::exitCodeAfter(code)); }

// Everything a job needs, built once per run.
class DeviceRun {
public:
    DeviceRun(ConsoleOutput& output, ChipSession& session, const CliOptions& options)
        : m_output(output),
          m_session(session),
          m_display(output, isatty(STDERR_FILENO) != 0),
          m_turns(options.allowProtect, options.overwriteCalibration) {
        // Nobody to ask, and no report to read on a screen: the window's
        // settings without questions and without the report kept open.
        m_settings.AskBeforeRead = 0;
        m_settings.AskBeforeProgram = 0;
        m_settings.ShowReport = 0;
    }

    // A job the operator interrupted ends with its "stop" sent without
    // waiting; the device still owes that answer, and the next run, in
    // another process, would take it for the answer to its own first
    // request. It is waited out here while the port is still ours (a
    // second interrupt ends the program at once all the same).
    ~DeviceRun() {
        if (m_env == nullptr || interrupts::received() == 0 || m_connection.link().owedAnswers() == 0) return;
        bool aborted = false;
        m_connection.link().Resynchronise(aborted);
    }
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;

    std::optional<CliFailure> open(const std::string& port) {
        if (auto failure = m_connection.open(port, m_events)) return failure;
        m_events.watch(&m_connection.link().flags());
        m_env = std::make_unique<JobEnvironment>(
            JobEnvironment{m_session, m_settings, m_connection.link(), &m_calibrationBackup});
        return std::nullopt;
    }

    JobOutcome runJob(const JobRequest& request) {
        JobRunner runner(*m_env, m_display, m_turns);
        JobOutcome outcome = runner.runJob(request);
        // The command checked the chip's type already; should the runner
        // still refuse, its text is all there is to show.
        if (outcome.status == JobStatus::kRefused)
            m_output.error(ConsoleMessages::oneLine(outcome.refusal) +
                           (outcome.refusal == opstext::kCalibrationNotAllowed
                                ? " (--overwrite-calibration lets the image's word replace it)"
                                : ""));
        if (outcome.calibrationWord)
            m_output.set(QStringLiteral("calibration"),
                         QJsonObject{{QStringLiteral("address"),
                                      QString::fromStdString(ValueToHex(outcome.calibrationAddress, 6))},
                                     {QStringLiteral("word"), QString::fromStdString(ValueToHex(*outcome.calibrationWord, 4))}});
        return outcome;
    }

    // Runs the jobs one after another while they are done; the outcome of
    // the last one run.
    JobOutcome runJobs(const std::vector<JobRequest>& requests) {
        JobOutcome outcome;
        for (const JobRequest& request : requests) {
            outcome = runJob(request);
            if (outcome.status != JobStatus::kDone) break;
        }
        return outcome;
    }

private:
    ConsoleOutput& m_output;
    ChipSession& m_session;
    ConsoleDisplay m_display;
    ConsoleTurns m_turns;
    ConsolePump m_events;
    OperatorSettings m_settings = OperatorSettings::defaults();
    DeviceConnection m_connection;
    CalibrationBackupFile m_calibrationBackup;
    std::unique_ptr<JobEnvironment> m_env;
};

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

// Waits until standard input has something to read; false when an
// interrupt came first. The signal restarts a read that it meets, so the
// wait for the operator's Enter is a poll, which it does end.
bool waitForInput() {
    for (;;) {
        if (interrupts::received() != 0) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&input, 1, -1);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // let the read say what is wrong
    }
}

// "program --loop": chip after chip, program then verify, Enter between.
int productionLoop(DeviceRun& run, const std::vector<JobRequest>& program, ConsoleOutput& output) {
    int passed = 0;
    int failed = 0;
    bool linkFailed = false;
    bool cancelled = false;
    QJsonArray chips;
    for (int n = 1;; ++n) {
        output.text("--- chip " + std::to_string(n) + " ---");
        JobOutcome outcome = run.runJobs(program);
        if (outcome.status == JobStatus::kDone) outcome = run.runJob({JobKind::kVerify, 0, {}});
        const ExitCode verdict = exitCodeOf(outcome.status);
        // A cancel ends the line: the chip in place is neither passed nor failed.
        if (verdict == ExitCode::kCancelled) {
            cancelled = true;
            break;
        }
        if (verdict == ExitCode::kDone) ++passed;
        else ++failed;
        if (verdict == ExitCode::kLinkFailure) linkFailed = true;
        output.text(std::string("chip ") + std::to_string(n) + (verdict == ExitCode::kDone ? ": pass" : ": FAIL"));
        QJsonObject chip{{QStringLiteral("chip"), n}, {QStringLiteral("pass"), verdict == ExitCode::kDone}};
        if (verdict == ExitCode::kChipFailed) chip.insert(QStringLiteral("differences"), differencesJson(outcome));
        chips.append(chip);
        std::fputs("Next chip in place: Enter; q and Enter to end. ", stderr);
        std::fflush(stderr);
        std::string answer;
        if (!waitForInput() || !std::getline(std::cin, answer) || answer == "q" || answer == "Q") break;
    }
    output.text("Passed: " + std::to_string(passed) + ", failed: " + std::to_string(failed));
    output.set(QStringLiteral("chips"), chips);
    output.set(QStringLiteral("tally"),
               QJsonObject{{QStringLiteral("passed"), passed}, {QStringLiteral("failed"), failed}});
    if (cancelled) return finishRun(output, ExitCode::kCancelled);
    if (linkFailed) return finishRun(output, ExitCode::kLinkFailure);
    return finishRun(output, failed == 0 ? ExitCode::kDone : ExitCode::kChipFailed);
}
}  // namespace

int runDeviceCommand(const CliOptions& options, ConsoleOutput& output) {
    const std::string& command = options.command;
    const std::string file = options.operands.empty() ? std::string() : options.operands.front();
    ChipSession session;
    const bool upgrade = command == "upgrade";
    if (command != "version") {
        TIniBrisel store;
        if (auto failure = loadDatabase(store, options.db)) return fail(output, *failure);
        if (auto failure = loadChipFacts(session, options.db)) return fail(output, *failure);
        ChipRecord record;
        if (upgrade && options.chip.empty()) {
            if (auto failure = findServiceRecord(store, record)) return fail(output, *failure);
        } else {
            ChipLookup found = findChip(store, options.chip);
            if (found.failure) return fail(output, *found.failure);
            record = found.record;
        }
        const std::string name = cp1251::toUtf8(record.GroupName + "/" + record.ChipName);
        // The window's check, made before any file is read.
        if (const std::string_view refusal = JobRefusal(record, commandKind(command)); !refusal.empty())
            return fail(output, {ExitCode::kBadInput,
                                 ConsoleMessages::oneLine(refusal) +
                                     (upgrade ? " (upgrade takes the programmer firmware record)"
                                              : " (the programmer firmware record serves \"upgrade\" only)")});
        if (auto failure = applyFoundChip(session, record, options.chip.empty() ? name : options.chip))
            return fail(output, *failure);
        output.set(QStringLiteral("chip"), QString::fromStdString(name));
    }

    // Everything the command line can get wrong is found here, before the
    // port is opened: nothing the operator mistyped reaches a chip.
    std::vector<JobRequest> requests;
    const ChipRecord& chip = session.chip();
    if (command == "program") {
        if (auto failure = programRequests(chip, options.areas, requests)) return fail(output, *failure);
    } else if (command == "verify") {
        requests.push_back({JobKind::kVerify, 0, {}});
    } else if (command == "read") {
        if (auto failure = checkSavePath(session, file)) return fail(output, *failure);
        requests.push_back({JobKind::kRead, 0, {}});
    } else if (command == "blank") {
        requests.push_back({JobKind::kBlankCheck, 0, {}});
    } else if (command == "erase") {
        if (chip.FunNames[0].empty())
            return fail(output, {ExitCode::kBadInput, "erase: chip " + cp1251::toUtf8(chip.GroupName + "/" +
                                                                                        chip.ChipName) +
                                                          " has no erase (additional function 0; see \"info\")"});
        requests.push_back({JobKind::kFunction, 0, chip.FunNames[0]});
    } else if (command == "function") {
        if (auto failure = functionRequest(chip, file, requests)) return fail(output, *failure);
    } else if (upgrade) {
        requests.push_back({JobKind::kUpgrade, 0, {}});
    } else if (command == "version") {
        requests.push_back({JobKind::kVersion, 0, {}});
    }
    for (JobRequest& request : requests) {
        request.usedOnly = options.usedOnly;
        request.failFast = options.failFast;
        if (const std::string_view refusal = JobRefusal(chip, request); !refusal.empty())
            return fail(output, {ExitCode::kBadInput, "--used-only: " + ConsoleMessages::oneLine(refusal)});
    }
    if (command == "program" || command == "verify" || upgrade) {
        if (auto failure = loadImageFile(session, file, options.force, upgrade ? "load" : command, output))
            return fail(output, *failure);
        if (auto failure = applyConfigSettings(session.config(), options.settings)) return fail(output, *failure);
        if (!options.allowProtect)
            if (auto failure = protectionRefusal(session, requests)) return fail(output, *failure);
    }
    if (upgrade) {
        if (auto failure = checkUpgradeAccess()) {
            // A password entry the operator broke off is their cancel.
            if (interrupts::received() != 0) return finishRun(output, ExitCode::kCancelled);
            return fail(output, *failure);
        }
    }
    // Stopped before the device was asked for anything.
    if (interrupts::received() != 0) return finishRun(output, ExitCode::kCancelled);

    DeviceRun run(output, session, options);
    if (auto failure = run.open(options.port)) return fail(output, *failure);
    if (command == "program" && options.loop) return productionLoop(run, requests, output);

    const JobOutcome outcome = run.runJobs(requests);
    if (outcome.deviceVersion && command == "version")
        output.set(QStringLiteral("version"), QString::fromStdString(*outcome.deviceVersion));
    if (command == "verify" && outcome.status == JobStatus::kChipFailure) showDifferences(outcome, output);
    if (outcome.wrongChip) output.set(QStringLiteral("wrongChip"), true);
    // A read the operator stopped half-way is no image of the chip.
    if (command == "read" && outcome.status == JobStatus::kDone) {
        if (auto failure = saveImageFile(session, file, output)) return fail(output, *failure);
    }
    return finishRun(output, exitCodeOf(outcome.status));
}
