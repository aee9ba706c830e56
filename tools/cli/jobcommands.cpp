#include "jobcommands.h"

#include <unistd.h>

#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <iostream>

#include "accessprompt.h"
#include "chipdb/tinibrisel.h"
#include "chiplookup.h"
#include "chipsession.h"
#include "configsettings.h"
#include "consoledialog.h"
#include "consolemessages.h"
#include "consoleoutput.h"
#include "deviceconnection.h"
#include "imagefileio.h"
#include "jobverdict.h"
#include "ops/devicesteps.h"
#include "ops/jobrunner.h"
#include "ops/opstexts.h"
#include "qt/qteventpump.h"
#include "session/staterecord.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "unattendedoperator.h"
#include "verifydifferences.h"

namespace {
constexpr int kShownDifferences = 20;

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

// The jobs of "program": all areas at once, or those --areas names in the
// window's order program, data, identifier, configuration.
std::optional<CliFailure> programRequests(const ChipRecord& chip, const std::string& areas,
                                          std::vector<JobRequest>& requests) {
    if (areas.empty()) {
        requests.push_back({JobKind::kProgramAll, 0, {}});
        return std::nullopt;
    }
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
                return CliFailure{ExitCode::kBadInput, std::string("--areas ") + areas + ": the chip has no area '" + c + "'"};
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

// Everything a job needs, built once per run.
class DeviceRun {
public:
    DeviceRun(ConsoleOutput& output, ChipSession& session)
        : m_output(output),
          m_session(session),
          m_dialog(output, isatty(STDERR_FILENO) != 0),
          m_operator(m_events, m_dialog) {
        // Nobody to ask, and no report to read on a screen: the window's
        // settings without questions and without the report kept open.
        m_settings.AskBeforeRead = 0;
        m_settings.AskBeforeProgram = 0;
        m_settings.ShowReport = 0;
    }

    std::optional<CliFailure> open(const std::string& port) {
        if (auto failure = m_connection.open(port, m_operator)) return failure;
        m_connection.link().setCurrentChip(&m_session.chip());
        m_env = std::make_unique<JobEnvironment>(
            JobEnvironment{m_session.chip(), m_settings, m_session.image(), m_connection.link(), m_operator, {}});
        m_operator.setFlags(&m_env->flags);
        return std::nullopt;
    }

    // Runs the jobs one after another while they succeed.
    ExitCode runJobs(const std::vector<JobRequest>& requests) {
        for (const JobRequest& request : requests) {
            JobRunner runner(*m_env, m_dialog);
            runner.runJob(request);
            const ExitCode verdict = jobVerdict(m_dialog.lines());
            if (verdict != ExitCode::kDone) return verdict;
        }
        return ExitCode::kDone;
    }

    ExitCode readVersion(std::string& version) {
        m_dialog.openDialog(JobDialogSetup{});
        DeviceSteps steps(*m_env, m_dialog, m_dialog);
        steps.ReadDeviceVersion();
        m_dialog.closeDialog();
        const std::string& last = m_dialog.lines().empty() ? std::string() : m_dialog.lines().back().text;
        if (last.empty() || last == opstext::kVersionUnknown) return ExitCode::kLinkFailure;
        version = cp1251::toUtf8(last.substr(opstext::kVersion.size()));
        return ExitCode::kDone;
    }

private:
    ConsoleOutput& m_output;
    ChipSession& m_session;
    ConsoleDialog m_dialog;
    QtEventPump m_events;
    UnattendedOperator m_operator;
    OperatorSettings m_settings = OperatorSettings::defaults();
    DeviceConnection m_connection;
    std::unique_ptr<JobEnvironment> m_env;
};

void showDifferences(ChipSession& session, ConsoleOutput& output) {
    const QJsonArray differences = verifyDifferences(session);
    output.set(QStringLiteral("differences"), differences);
    for (qsizetype i = 0; i < differences.size() && i < kShownDifferences; ++i) {
        const QJsonObject d = differences[i].toObject();
        output.text("  " + d[QStringLiteral("area")].toString().toStdString() + " " +
                    d[QStringLiteral("address")].toString().toStdString() + ": expected " +
                    d[QStringLiteral("expected")].toString().toStdString() + ", read " +
                    d[QStringLiteral("read")].toString().toStdString());
    }
    if (differences.size() > kShownDifferences)
        output.text("  ... " + std::to_string(differences.size() - kShownDifferences) + " more (--json lists all)");
}

// "program --loop": chip after chip, program then verify, Enter between.
int productionLoop(DeviceRun& run, ChipSession& session, const std::vector<JobRequest>& program,
                   ConsoleOutput& output) {
    int passed = 0;
    int failed = 0;
    bool linkFailed = false;
    QJsonArray chips;
    for (int n = 1;; ++n) {
        output.text("--- chip " + std::to_string(n) + " ---");
        ExitCode verdict = run.runJobs(program);
        if (verdict == ExitCode::kDone) verdict = run.runJobs({{JobKind::kVerify, 0, {}}});
        if (verdict == ExitCode::kDone) ++passed;
        else ++failed;
        if (verdict == ExitCode::kLinkFailure) linkFailed = true;
        output.text(std::string("chip ") + std::to_string(n) + (verdict == ExitCode::kDone ? ": pass" : ": FAIL"));
        QJsonObject chip{{QStringLiteral("chip"), n}, {QStringLiteral("pass"), verdict == ExitCode::kDone}};
        if (verdict == ExitCode::kChipFailed) chip.insert(QStringLiteral("differences"), verifyDifferences(session));
        chips.append(chip);
        std::fputs("Next chip in place: Enter; q and Enter to end. ", stderr);
        std::fflush(stderr);
        std::string answer;
        if (!std::getline(std::cin, answer) || answer == "q" || answer == "Q") break;
    }
    output.text("Passed: " + std::to_string(passed) + ", failed: " + std::to_string(failed));
    output.set(QStringLiteral("chips"), chips);
    output.set(QStringLiteral("tally"), QJsonObject{{QStringLiteral("passed"), passed}, {QStringLiteral("failed"), failed}});
    if (linkFailed) return output.finish(ExitCode::kLinkFailure);
    return output.finish(failed == 0 ? ExitCode::kDone : ExitCode::kChipFailed);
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
        ChipRecord record;
        if (upgrade && options.chip.empty()) {
            if (auto failure = findServiceRecord(store, record)) return fail(output, *failure);
        } else {
            ChipLookup found = findChip(store, options.chip);
            if (found.failure) return fail(output, *found.failure);
            record = found.record;
        }
        // The window's check: the firmware record serves the upgrade only.
        if (record.isService() != upgrade)
            return fail(output, {ExitCode::kBadInput,
                                 ConsoleMessages::oneLine("В выполнении отказано. Неправильно выбран тип микросхемы."_w) +
                                     (upgrade ? " (upgrade takes the programmer firmware record)"
                                              : " (the programmer firmware record serves \"upgrade\" only)")});
        if (const std::string error = session.applyChip(record); !error.empty())
            return fail(output, {ExitCode::kBadInput, "chip " + options.chip + ": " + cp1251::toUtf8(error)});
        output.set(QStringLiteral("chip"), QString::fromStdString(cp1251::toUtf8(record.GroupName + "/" + record.ChipName)));
    }

    std::vector<JobRequest> requests;
    const ChipRecord& chip = session.chip();
    if (command == "program" || command == "verify" || upgrade) {
        if (auto failure = loadImageFile(session, file, output)) return fail(output, *failure);
        if (auto failure = applyConfigSettings(session.cfg(), options.settings)) return fail(output, *failure);
    }
    if (command == "program") {
        if (auto failure = programRequests(chip, options.areas, requests)) return fail(output, *failure);
    } else if (command == "verify") {
        requests.push_back({JobKind::kVerify, 0, {}});
    } else if (command == "read") {
        requests.push_back({JobKind::kRead, 0, {}});
    } else if (command == "blank") {
        requests.push_back({JobKind::kBlankCheck, 0, {}});
    } else if (command == "erase" || command == "function") {
        int number = 0;
        if (command == "function") {
            const ParsedValue parsed = NumberToValue(file);
            if (parsed.error || parsed.value > 15)
                return fail(output, {ExitCode::kBadInput, "function " + file + ": give a number from 0 to 15"});
            number = static_cast<int>(parsed.value);
        }
        const std::string& caption = chip.FunNames[static_cast<std::size_t>(number)];
        if (caption.empty())
            return fail(output, {ExitCode::kBadInput, "chip " + options.chip + " has no additional function " +
                                                          std::to_string(number) + " (see \"info\")"});
        requests.push_back({JobKind::kFunction, number, caption});
    } else if (upgrade) {
        if (auto failure = checkUpgradeAccess()) return fail(output, *failure);
        requests.push_back({JobKind::kUpgrade, 0, {}});
    }

    DeviceRun run(output, session);
    if (auto failure = run.open(options.port)) return fail(output, *failure);

    if (command == "version") {
        std::string version;
        const ExitCode verdict = run.readVersion(version);
        if (verdict == ExitCode::kDone) output.set(QStringLiteral("version"), QString::fromStdString(version));
        return output.finish(verdict);
    }
    if (command == "program" && options.loop) return productionLoop(run, session, requests, output);

    const ExitCode verdict = run.runJobs(requests);
    if (command == "verify" && verdict == ExitCode::kChipFailed) showDifferences(session, output);
    if (command == "read" && verdict == ExitCode::kDone) {
        if (auto failure = saveImageFile(session, file, output)) return fail(output, *failure);
    }
    return output.finish(verdict);
}
