#include "ops/factorybitskeeper.h"

#include <string>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "ops/calibrationbackup.h"
#include "ops/devicesteps.h"
#include "ops/opstexts.h"
#include "session/chipsession.h"
#include "text/hextext.h"

namespace {
std::string word4(std::uint16_t word) { return ValueToHex(word, 4); }
}  // namespace

FactoryBitsKeeper::FactoryBitsKeeper(JobEnvironment& env, OperatorTurns& turns, JobReport& report)
    : m_env(env), m_turns(turns), m_report(report) {
    const ChipRecord& chip = m_env.session.chip();
    const ChipFacts& facts = m_env.session.facts();
    if (facts.factoryBitsWord && facts.factoryBitsMask != 0 && chip.hasCfgArea() &&
        *facts.factoryBitsWord >= chip.CfgStart && *facts.factoryBitsWord - chip.CfgStart < chip.CfgSize) {
        m_address = facts.factoryBitsWord;
        m_mask = facts.factoryBitsMask;
    }
}

bool FactoryBitsKeeper::placeWord(std::uint16_t word) {
    bool outside = false;
    return m_env.session.config().placeWords(DataTextRuns({{*m_address, word}}).front(), outside) && !outside;
}

std::uint8_t FactoryBitsKeeper::keep(DeviceSteps& steps, bool programsConfig) {
    m_kept.reset();
    if (!m_address) return kStepOk;
    std::optional<std::uint16_t> read;
    if (const std::uint8_t result = steps.ReadWord(*m_address, read); result != kStepOk || m_turns.cancelRequested())
        return result;
    const std::string named = std::string(opstext::kFactoryBits) + ValueToHex(*m_address, 6) +
                              std::string(opstext::kFactoryBitsMask) + word4(m_mask) + ")";
    if (!read) {
        m_report.ReportLine(named + std::string(opstext::kCalibrationUnread), ReportColour::kRed);
        return kStepFailed;
    }
    m_kept = static_cast<std::uint16_t>(*read & m_mask);
    if (m_env.calibrationBackup != nullptr) m_env.calibrationBackup->record(m_env.session.chip(), *m_address, *read);
    if (!programsConfig) {
        m_report.ReportLine(named + ": " + word4(*m_kept) + ".", ReportColour::kBlack);
        return kStepOk;
    }
    const ConfigGrid& grid = m_env.session.config();
    const int row = static_cast<int>(*m_address - grid.start());
    const std::uint16_t imageWord = grid.word(row);
    const auto carried = static_cast<std::uint16_t>((imageWord & ~m_mask) | *m_kept);
    if (carried != imageWord && !placeWord(carried)) {
        m_report.ReportLine(grid.errorText(), ReportColour::kRed);
        return kStepFailed;
    }
    m_report.ReportLine(named + ": " + word4(*m_kept) +
                            (carried != imageWord ? std::string(opstext::kCalibrationToImage) : std::string(".")),
                        ReportColour::kBlack);
    return kStepOk;
}

std::uint8_t FactoryBitsKeeper::restore(DeviceSteps& steps) {
    if (!m_address || !m_kept) return kStepOk;
    const std::uint16_t blank = m_env.session.config().mask();
    return steps.WriteOwnWords(AreaKind::kAreaCfg, {{*m_address, static_cast<std::uint16_t>((blank & ~m_mask) | *m_kept)}});
}

std::uint8_t FactoryBitsKeeper::check(DeviceSteps& steps) {
    if (!m_address || !m_kept) return kStepOk;
    std::optional<std::uint16_t> read;
    if (const std::uint8_t result = steps.ReadWord(*m_address, read); result != kStepOk || m_turns.cancelRequested())
        return result;
    if (read && (*read & m_mask) == *m_kept) return kStepOk;
    m_report.ReportLine(std::string(opstext::kFactoryBitsLost) + ValueToHex(*m_address, 6) +
                            std::string(opstext::kFactoryBitsLostRead) + (read ? word4(*read & m_mask) : "-") +
                            std::string(opstext::kExpected) + word4(*m_kept) + ".",
                        ReportColour::kRed);
    return kStepFailed;
}
