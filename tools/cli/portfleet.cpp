#include "portfleet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "clioptions.h"
#include "commandjobs.h"
#include "commandplan.h"
#include "consoleoutput.h"
#include "devicerun.h"
#include "interrupts.h"
#include "nextunitprompt.h"
#include "productionline.h"
#include "productionsetup.h"
#include "session/chipsession.h"

namespace {
// What the main thread and the ports' threads share, under one mutex.
struct Rounds {
    std::mutex mutex;
    std::condition_variable changed;
    int round = 0;       // the round the ports are to run; 0 before the first
    bool over = false;   // no further round
};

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

// One port of the run: its thread prepares its own session, opens its port
// and then runs each round the main thread starts, until the rounds are
// over or the port is out of the line.
class PortWorker {
public:
    PortWorker(std::string port, const CliOptions& options, ProductionLine* line, Rounds& rounds)
        : m_port(std::move(port)), m_options(options), m_line(line), m_rounds(rounds),
          m_output(options.json, true) {}

    void start() {
        m_thread.reset(QThread::create([this] {
            body();
            // Everything the thread did (its port closed, its report's last
            // lines) happens before the main thread reads or frees it.
            const std::lock_guard lock(m_rounds.mutex);
            m_finished = true;
            m_rounds.changed.notify_all();
        }));
        m_thread->start();
    }
    void join() {
        {
            std::unique_lock lock(m_rounds.mutex);
            m_rounds.changed.wait(lock, [this] { return m_finished; });
        }
        m_thread->wait();
    }

    const std::string& port() const { return m_port; }
    ConsoleOutput& output() { return m_output; }
    // Under the rounds' mutex.
    int doneRound() const { return m_doneRound; }
    bool out() const { return m_out; }
    ExitCode code() const { return m_code; }
    const ProductionLine::Tally& tally() const { return m_tally; }
    // Lines of the report not shown yet; the main thread's alone.
    std::size_t shownLines = 0;

private:
    void body() {
        ChipSession session;
        CommandPlan plan;
        // The command line was checked already; what it would say again goes nowhere.
        ConsoleOutput quiet(true, true);
        std::optional<CliFailure> failure = planCommand(m_options, session, quiet, plan);
        std::unique_ptr<DeviceRun> run;
        if (!failure) {
            run = std::make_unique<DeviceRun>(m_output, session, m_options, false);
            failure = run->open(m_port);
        }
        if (failure) {
            m_output.error(failure->message);
            finishRound(1, failure->code, true);
        }
        for (int round = 1; !m_out; ++round) {
            {
                std::unique_lock lock(m_rounds.mutex);
                m_rounds.changed.wait(lock, [&] { return m_rounds.round >= round || m_rounds.over; });
                if (m_rounds.round < round) break;
            }
            if (m_line != nullptr) {
                const bool goOn = m_line->runUnit(*run, session, m_port, round, m_output, m_tally);
                finishRound(round, m_tally.exitCode(), !goOn);
            } else {
                const std::string file = m_options.operands.empty() ? std::string() : m_options.operands.front();
                finishRound(round,
                            runCommandJobs(*run, session, m_options.command, plan, portFileName(file, m_port),
                                           m_output),
                            true);
            }
        }
    }

    void finishRound(int round, ExitCode code, bool out) {
        const std::lock_guard lock(m_rounds.mutex);
        m_doneRound = round;
        m_code = code;
        m_out = out;
        m_rounds.changed.notify_all();
    }

    std::string m_port;
    const CliOptions& m_options;
    ProductionLine* m_line;
    Rounds& m_rounds;
    ConsoleOutput m_output;
    ProductionLine::Tally m_tally;
    std::unique_ptr<QThread> m_thread;
    int m_doneRound = 0;
    bool m_out = false;
    bool m_finished = false;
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

// Runs round on every port still in the line and shows each port's block
// as it finishes.
void runRound(std::vector<std::unique_ptr<PortWorker>>& workers, Rounds& rounds, int round, bool json) {
    std::vector<bool> shown(workers.size(), false);
    std::unique_lock lock(rounds.mutex);
    rounds.round = round;
    rounds.changed.notify_all();
    for (std::size_t left = workers.size();;) {
        for (std::size_t i = 0; i < workers.size(); ++i) {
            PortWorker& worker = *workers[i];
            if (shown[i] || (worker.doneRound() < round && !worker.out())) continue;
            // A port out of the line since an earlier round has nothing new.
            shown[i] = true;
            --left;
            if (!json) {
                lock.unlock();
                showBlock(worker);
                lock.lock();
            }
        }
        if (left == 0) return;
        rounds.changed.wait(lock);
    }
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
    Rounds rounds;
    std::vector<std::unique_ptr<PortWorker>> workers;
    for (const std::string& port : ports)
        workers.push_back(std::make_unique<PortWorker>(port, options, line.get(), rounds));
    for (auto& worker : workers) worker->start();

    for (int round = 1;; ++round) {
        runRound(workers, rounds, round, options.json);
        bool anyLeft = false;
        {
            const std::lock_guard lock(rounds.mutex);
            for (const auto& worker : workers) anyLeft = anyLeft || !worker->out();
        }
        if (!options.loop || !anyLeft || interrupts::received() != 0) break;
        if (!nextUnitWanted("Next chips in place: Enter; q and Enter to end. ")) break;
    }
    {
        const std::lock_guard lock(rounds.mutex);
        rounds.over = true;
        rounds.changed.notify_all();
    }
    for (auto& worker : workers) worker->join();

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
