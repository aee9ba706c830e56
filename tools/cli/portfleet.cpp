#include "portfleet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "clioptions.h"
#include "commandjobs.h"
#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "interrupts.h"
#include "nextunitprompt.h"
#include "productionline.h"
#include "productionsetup.h"
#include "qt/portgang.h"
#include "session/chipsession.h"

namespace {
const char* verdictText(ExitCode code) {
    switch (code) {
        case ExitCode::kDone: return "pass";
        case ExitCode::kChipFailed: return "FAIL (chip)";
        case ExitCode::kBadInput: return "FAIL (refused)";
        case ExitCode::kLinkFailure: return "FAIL (port or link)";
        case ExitCode::kCancelled:
        case ExitCode::kTerminated: return "cancelled";
    }
    return "";
}

// One port of the run: its thread prepares its own session and opens its
// port, then runs each round the gang gives it. What it keeps is read by
// the main thread only once the gang says the port has ended its round.
class PortWorker final : public GangPort {
public:
    PortWorker(std::string port, const CliOptions& options, ProductionLine* line)
        : m_port(std::move(port)), m_options(options), m_line(line), m_output(options.json, true) {}

    bool prepare() override {
        // The command line was checked already; what it would say again goes nowhere.
        ConsoleOutput quiet(true, true);
        std::optional<CliFailure> failure = planCommand(m_options, m_session, quiet, m_plan);
        if (!failure) {
            m_run = std::make_unique<DeviceRun>(m_output, m_session, m_options, false);
            failure = m_run->open(m_port);
        }
        if (!failure) return true;
        m_output.error(failure->message);
        m_code = failure->code;
        return false;
    }

    bool runRound(int round) override {
        if (m_line != nullptr) {
            const bool goOn = m_line->runUnit(*m_run, m_session, m_port, round, m_output, m_tally);
            m_code = m_tally.exitCode();
            return goOn;
        }
        const std::string file = m_options.operands.empty() ? std::string() : m_options.operands.front();
        m_code = runCommandJobs(*m_run, m_session, m_options.command, m_plan, portFileName(file, m_port), m_output);
        return false;
    }

    // The device owes the stop of an interrupted job an answer, waited out
    // while the port is still this thread's (DeviceRun's destructor).
    void leave() override { m_run.reset(); }

    const std::string& port() const { return m_port; }
    ConsoleOutput& output() { return m_output; }
    ExitCode code() const { return m_code; }
    const ProductionLine::Tally& tally() const { return m_tally; }
    // Lines of the report not shown yet; the main thread's alone.
    std::size_t shownLines = 0;

private:
    std::string m_port;
    const CliOptions& m_options;
    ProductionLine* m_line;
    ConsoleOutput m_output;
    ChipSession m_session;
    CommandPlan m_plan;
    std::unique_ptr<DeviceRun> m_run;
    ProductionLine::Tally m_tally;
    ExitCode m_code = ExitCode::kDone;
};

// The port's lines written since its last block, each headed by the port.
void showBlock(PortWorker& worker) {
    const std::vector<ConsoleOutput::CapturedLine>& lines = worker.output().captured();
    std::string out;
    std::string errors;
    for (; worker.shownLines < lines.size(); ++worker.shownLines) {
        const ConsoleOutput::CapturedLine& line = lines[worker.shownLines];
        (line.error ? errors : out) += worker.port() + ": " + line.text + "\n";
    }
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
    std::fputs(errors.c_str(), stderr);
    std::fflush(stderr);
}
}  // namespace

std::string portFileName(const std::string& file, const std::string& port) {
    std::string label = std::filesystem::path(port).filename().string();
    for (char& c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    const std::filesystem::path path(file);
    std::filesystem::path named = path;
    named.replace_filename(path.stem().string() + "." + label + path.extension().string());
    return named.string();
}

int runFleet(const CliOptions& options, const std::vector<std::string>& ports, const CommandPlan& plan,
             ProductionSetup& production, ConsoleOutput& output) {
    std::unique_ptr<ProductionLine> line;
    if (production.units)
        line = std::make_unique<ProductionLine>(production, plan.requests, plan.chipName);
    std::vector<PortWorker*> workers;
    std::vector<std::unique_ptr<GangPort>> members;
    for (const std::string& port : ports) {
        auto worker = std::make_unique<PortWorker>(port, options, line.get());
        workers.push_back(worker.get());
        members.push_back(std::move(worker));
    }
    PortGang gang(std::move(members));

    // Each round on every port still in the line, each port's block shown
    // as soon as that port is done.
    for (;;) {
        const int round = gang.startRound();
        std::vector<bool> shown(workers.size(), false);
        while (const std::optional<std::size_t> ended = gang.nextEnded(round, shown))
            if (!options.json) showBlock(*workers[*ended]);
        if (!options.loop || !gang.anyLeft() || interrupts::received() != 0) break;
        if (!nextUnitWanted("Next chips in place: Enter; q and Enter to end. ")) break;
    }
    gang.finish();

    // The summary, and the exit status: the highest of the ports'.
    ExitCode worst = ExitCode::kDone;
    QJsonArray documents;
    output.text("Summary:");
    for (const auto& worker : workers) {
        const ExitCode code = worker->code();
        if (static_cast<int>(code) > static_cast<int>(worst)) worst = code;
        std::string row = "  " + worker->port();
        row.resize(std::max<std::size_t>(row.size() + 2, 24), ' ');
        row += verdictText(code);
        if (line) {
            const ProductionLine::Tally& tally = worker->tally();
            row += "  passed " + std::to_string(tally.passed) + ", failed " + std::to_string(tally.failed);
        }
        output.text(row);
        ConsoleOutput& portOutput = worker->output();
        if (line) worker->tally().report(portOutput);
        QJsonObject document = portOutput.document(code);
        document.insert(QStringLiteral("port"), QString::fromStdString(worker->port()));
        documents.append(document);
    }
    output.set(QStringLiteral("ports"), documents);
    if (line && production.numbers)
        if (const std::optional<std::uint64_t> next = production.numbers->nextUntaken())
            output.set(QStringLiteral("nextSerial"), QString::number(*next));
    return output.finish(interrupts::exitCodeAfter(worst));
}
