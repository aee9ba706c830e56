#include "qt/stationline.h"

#include <QMetaObject>

#include "ops/opstexts.h"
#include "production/unitquestions.h"
#include "qt/portgang.h"
#include "session/sessioncopy.h"
#include "text/cp1251.h"
#include "text/hextext.h"
#include "text/operatormessages.h"

StationLine::StationLine(ComPortMap map, QObject* parent, std::function<Clock::time_point()> clock)
    : QObject(parent), m_clock(std::move(clock)) {
    std::vector<std::unique_ptr<GangPort>> ports;
    for (int number = 1; number <= ComPortMap::kPortCount; ++number) {
        const int index = number - 1;
        auto port = std::make_unique<StationPort>(
            QStringLiteral("COM%1").arg(number), map,
            [this, index] { QMetaObject::invokeMethod(this, [this, index] { emit tileChanged(index); }, Qt::QueuedConnection); },
            m_cancel);
        m_tiles.push_back(port.get());
        ports.push_back(std::move(port));
    }
    m_on.assign(m_tiles.size(), false);
    m_working.assign(m_tiles.size(), false);
    m_gang = std::make_unique<PortGang>(std::move(ports), [this](std::size_t index) {
        QMetaObject::invokeMethod(this, [this, index] { ended(index); }, Qt::QueuedConnection);
    });
}

StationLine::~StationLine() {
    m_cancel = true;
    m_gang->finish();
}

TileView StationLine::tile(int index) const { return m_tiles.at(static_cast<std::size_t>(index))->view(); }

void StationLine::setOn(int index, bool on) { m_on.at(static_cast<std::size_t>(index)) = on; }

bool StationLine::working(int index) const { return m_working.at(static_cast<std::size_t>(index)); }

bool StationLine::busy() const {
    for (bool working : m_working)
        if (working) return true;
    return false;
}

void StationLine::setRecords(StationRecords records) {
    m_records = std::move(records);
    m_stopReason.clear();
}

void StationLine::cancel() { m_cancel = true; }

int StationLine::start(ChipSession& session, const std::vector<JobRequest>& program, bool allowProtection,
                       bool allowCalibration) {
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (m_on[i] && !m_working[i]) indexes.push_back(i);
    return startOn(indexes, session, program, allowProtection, allowCalibration);
}

int StationLine::rerun(int index, ChipSession& session, const std::vector<JobRequest>& program,
                       bool allowProtection, bool allowCalibration) {
    if (index < 0 || index >= tileCount() || m_working[static_cast<std::size_t>(index)]) return 0;
    return startOn({static_cast<std::size_t>(index)}, session, program, allowProtection, allowCalibration);
}

int StationLine::startOn(const std::vector<std::size_t>& indexes, ChipSession& session,
                         const std::vector<JobRequest>& program, bool allowProtection, bool allowCalibration) {
    if (!m_stopReason.empty() || indexes.empty()) return 0;
    if (!busy()) m_cancel = false;
    StationRound round;
    round.plan.program = program;
    if (m_records.batch) {
        round.plan.stamp = m_records.stamp;
        round.records.numbers = &m_records.batch->serials();
    }
    round.records.log = m_records.log.get();
    round.records.chip = m_records.chip;
    round.records.imageSha256 = m_records.imageSha256;
    round.allowProtection = allowProtection;
    round.allowCalibration = allowCalibration;
    std::vector<std::size_t> started;
    for (std::size_t index : indexes) {
        StationPort& tile = *m_tiles[index];
        // The tile is idle: its thread waits for the round given below,
        // which publishes what is written here.
        if (!copySession(session, tile.session())) continue;
        tile.setRound(round);
        m_working[index] = true;
        started.push_back(index);
    }
    if (!started.empty()) m_gang->startRound(started);
    return static_cast<int>(started.size());
}

void StationLine::ended(std::size_t index) {
    if (!m_working[index]) return;
    m_working[index] = false;
    const StationPort& tile = *m_tiles[index];
    const UnitResult& result = tile.result();
    if (result.started) m_tally.add(tile.view().port.toStdString(), result.passed, m_clock());
    if (tile.recordFailed() && m_stopReason.empty()) m_stopReason = result.recordError;
    emit tileChanged(static_cast<int>(index));
    if (result.started) emit unitEnded(static_cast<int>(index), result.passed);
    if (!busy()) emit idle();
}

bool askRoundQuestions(const ChipSession& session, const std::vector<JobRequest>& program, OperatorMessages& messages,
                       bool& allowProtection, bool& allowCalibration) {
    const UnitQuestions questions = unitQuestions(session, program);
    allowProtection = false;
    allowCalibration = false;
    if (!questions.protection.empty()) {
        allowProtection = messages.confirm(OperatorMessages::Title::kWarning,
                                           std::string(opstext::kProtectionQuestion) +
                                               ProtectionList(questions.protection) +
                                               std::string(opstext::kProtectionConsequence));
        if (!allowProtection) return false;
    }
    if (questions.calibration) {
        allowCalibration = messages.confirm(
            OperatorMessages::Title::kWarning,
            std::string(opstext::kCalibrationQuestion) + ValueToHex(questions.calibration->imageWord, 4) +
                std::string(" заменит калибровочные слова микросхем всех программаторов (адрес "_w) +
                ValueToHex(questions.calibration->address, 6) + std::string(opstext::kCalibrationQuestionEnd));
        if (!allowCalibration) return false;
    }
    return true;
}
