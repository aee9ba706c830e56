#include "qt/stationport.h"

#include "link/devicelink.h"
#include "ops/jobenvironment.h"
#include "ops/jobrunner.h"
#include "qt/deviceport.h"
#include "qt/qtext.h"

void StationPort::Pump::processEvents() {
    m_qt.processEvents();
    // The flag stands for one round, as the job dialog's "Отмена" raises
    // it: the wait that meets it ends, and the "stop" the job then sends
    // must not be given up as a write nobody wants. The job itself sees
    // the cancel through the turns.
    if (m_standing) {
        m_standing = false;
        m_flags.LinkAbortFlag = 0;
    }
    if (!m_cancel.load()) {
        m_raised = false;
        return;
    }
    if (m_raised) return;
    m_raised = true;
    m_standing = true;
    m_flags.LinkAbortFlag = 1;
}

StationPort::StationPort(QString port, const ComPortMap& map, std::function<void()> changed,
                         const std::atomic<bool>& cancel)
    : m_portName(std::move(port)), m_map(map), m_changed(std::move(changed)), m_cancel(cancel) {
    // Nobody to ask, and no report kept open: the round's questions were
    // asked before it started.
    m_settings.AskBeforeRead = 0;
    m_settings.AskBeforeProgram = 0;
    m_settings.ShowReport = 0;
    m_view.port = m_portName;
    m_view.device = m_map.devicePath(m_portName);
}

StationPort::~StationPort() = default;

void StationPort::setRound(StationRound round) {
    m_round = std::move(round);
    m_round.records.port = m_portName.toStdString();
    m_serials.source = m_round.records.numbers;
    if (m_serials.source != nullptr) m_round.records.numbers = &m_serials;
}

std::optional<std::uint64_t> StationPort::TileSerials::take(const std::string& port, std::string& error) {
    const std::optional<std::uint64_t> number = source->take(port, error);
    if (number) m_tile.update([&](TileView& view) { view.serial = number; });
    return number;
}

TileView StationPort::view() const {
    const std::lock_guard lock(m_viewMutex);
    return m_view;
}

void StationPort::update(const std::function<void(TileView&)>& change) {
    {
        const std::lock_guard lock(m_viewMutex);
        change(m_view);
    }
    if (m_changed) m_changed();
}

bool StationPort::ensureOpen() {
    if (m_port && m_port->connected() && !m_port->lost()) return true;
    m_env.reset();
    m_link.reset();
    if (m_port) m_port->close();
    m_port = std::make_unique<DevicePort>(m_map);
    m_port->setPort(m_portName);
    if (!m_pump) m_pump = std::make_unique<Pump>(m_cancel, m_flags);
    QString error;
    if (!m_port->open(error)) {
        m_port.reset();
        update([&](TileView& view) {
            view.state = TileState::kNoLink;
            view.percent = 0;
            view.serial.reset();
            view.redLine = error;
        });
        return false;
    }
    m_link = std::make_unique<DeviceLink>(*m_port, m_clock, *m_pump, m_flags);
    m_env = std::make_unique<JobEnvironment>(JobEnvironment{m_session, m_settings, *m_link, nullptr});
    return true;
}

bool StationPort::runRound(int) {
    m_result = UnitResult{};
    m_redLines.clear();
    m_lastRed = false;
    update([](TileView& view) {
        view.state = TileState::kWorking;
        view.percent = 0;
        view.step.clear();
        view.redLine.clear();
        view.serial.reset();
        view.seconds = 0;
    });
    if (!ensureOpen()) {
        m_result.outcome.status = JobStatus::kLinkFailure;
        return true;
    }
    m_result = runUnit(*this, m_session, m_round.plan, m_round.records);
    const JobStatus status = m_result.outcome.status;
    update([&](TileView& view) {
        view.serial = m_result.serial;
        view.seconds = m_result.seconds;
        if (!m_result.recordError.empty()) m_redLines.push_back(QString::fromStdString(m_result.recordError));
        QString red;
        for (const QString& line : m_redLines) red += (red.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        view.redLine = red;
        if (m_result.passed && m_result.recordError.empty()) view.state = TileState::kPassed;
        else if (status == JobStatus::kLinkFailure) view.state = TileState::kNoLink;
        else view.state = TileState::kFailed;
        if (view.state == TileState::kPassed) view.percent = 100;
    });
    // A device that went away leaves its port to be opened afresh next time.
    if (status == JobStatus::kLinkFailure) {
        m_env.reset();
        m_link.reset();
        m_port.reset();
    }
    return true;
}

void StationPort::leave() {
    m_env.reset();
    m_link.reset();
    m_port.reset();
    m_pump.reset();
}

JobOutcome StationPort::run(const JobRequest& request) {
    JobRunner runner(*m_env, *this, *this);
    return runner.runJob(request);
}

void StationPort::ReportLine(std::string_view text, ReportColour colour) {
    const QString line = toQString(text);
    m_lastRed = colour == ReportColour::kRed;
    if (m_lastRed) m_redLines.push_back(line);
    update([&](TileView& view) { view.step = line; });
}

void StationPort::ReplaceReportLine(std::string_view text, ReportColour colour) {
    if (m_lastRed && !m_redLines.empty()) m_redLines.pop_back();
    ReportLine(text, colour);
}

void StationPort::setGauge(int minimum, int maximum, int progress) {
    const int percent = maximum > minimum ? (progress - minimum) * 100 / (maximum - minimum) : 0;
    {
        const std::lock_guard lock(m_viewMutex);
        if (percent == m_view.percent) return;
    }
    update([&](TileView& view) { view.percent = percent; });
}
