/*
 * Carries one word of the program area through a job that erases or programs the chip. keep reads
 * it, settles which value is to stand when the image holds another, and leaves that in m_kept.
 * restore and check work from m_kept and return kStepOk at once when it is empty, so keep has to
 * run before them.
 */
#include "ops/calibrationkeeper.h"

#include <string>
#include <vector>

#include "chipdb/chiprecord.h"
#include "image/areaimage.h"
#include "ops/calibrationbackup.h"
#include "ops/devicesteps.h"
#include "ops/opstexts.h"
#include "session/chipsession.h"
#include "text/hextext.h"

namespace {
std::string word4(std::uint16_t word) { return ValueToHex(word, 4); }
std::string address6(std::uint32_t address) { return ValueToHex(address, 6); }
}  // namespace

// The address is settled once, here, so a keeper belongs to the chip that is current when it is
// made.
CalibrationKeeper::CalibrationKeeper(JobEnvironment& env, OperatorTurns& turns, JobReport& report)
    : m_env(env), m_turns(turns), m_report(report) {
    const ChipRecord& chip = m_env.session.chip();
    const std::optional<std::uint32_t> address = m_env.session.facts().calibrationWord;
    // The lower bound comes first so that the subtraction cannot wrap. With ProgStart 0 and
    // ProgSize 0x400, address 0x3FF is accepted and 0x400 is not.
    if (address && chip.hasProgArea() && *address >= chip.ProgStart && *address - chip.ProgStart < chip.ProgSize)
        m_address = address;
}

std::uint8_t CalibrationKeeper::keep(DeviceSteps& steps, bool programs) {
    m_kept.reset();
    m_refused = false;
    if (!m_address) return kStepOk;
    const std::uint32_t address = *m_address;
    std::optional<std::uint16_t> read;
    // A cancel may return kStepOk with nothing kept, so the caller has to look at the cancel state
    // itself.
    if (const std::uint8_t result = steps.ReadWord(address, read); result != kStepOk || m_turns.cancelRequested())
        return result;
    const std::string named = std::string(opstext::kCalibrationWord) + address6(address);
    if (!read) {
        m_report.ReportLine(named + std::string(opstext::kCalibrationUnread), ReportColour::kRed);
        return kStepFailed;
    }
    AreaImage& program = m_env.session.area(ChipSession::kProg);
    const std::uint16_t mask = program.mask();
    const std::uint16_t chipWord = *read & mask;
    if (chipWord == mask) {
        // Lost before this job: the image's word goes as it is.
        m_report.ReportLine(named + std::string(opstext::kCalibrationErased), ReportColour::kRed);
        return kStepOk;
    }
    // Recorded before the image or the operator is consulted, so the word is on record even when
    // the job is then refused.
    if (m_env.calibrationBackup != nullptr) m_env.calibrationBackup->record(m_env.session.chip(), address, chipWord);

    const auto index = static_cast<std::int64_t>(address - static_cast<std::uint32_t>(program.start()));
    // A word beyond the image's end counts as blank, just like one equal to the mask.
    const std::uint16_t imageWord =
        index < program.count() ? static_cast<std::uint16_t>(program.image().data()[index] & mask) : mask;
    const std::string found = named + ": " + word4(chipWord);
    // A job that only erases never touches the image or asks the operator; the chip's word is
    // simply kept for restore.
    if (!programs || imageWord == chipWord) {
        m_report.ReportLine(found + ".", ReportColour::kBlack);
    } else if (imageWord == mask) {
        // An image that leaves the word blank takes the chip's: the words
        // sent carry it, and a verify after finds it in the image.
        std::string shown;
        if (!program.editWord(index, word4(chipWord), shown)) {
            m_report.ReportLine(program.errorText(), ReportColour::kRed);
            return kStepFailed;
        }
        m_report.ReportLine(found + std::string(opstext::kCalibrationToImage), ReportColour::kBlack);
    } else if (m_turns.allowCalibrationOverwrite(address, chipWord, imageWord)) {
        m_report.ReportLine(found + std::string(opstext::kCalibrationReplaced) + word4(imageWord) + ".",
                            ReportColour::kRed);
        // The operator chose the image's word, so check must expect that one and not the chip's
        // old word.
        m_kept = imageWord;
        return kStepOk;
    } else {
        m_report.ReportLine(found + std::string(opstext::kCalibrationRefused) + word4(imageWord) + ". " +
                                std::string(opstext::kCalibrationNotAllowed),
                            ReportColour::kRed);
        m_refused = true;
        return kStepFailed;
    }
    // Reached when the chip's word stands: nothing is programmed, both words agree, or the image
    // has just taken it over.
    m_kept = chipWord;
    return kStepOk;
}

std::uint8_t CalibrationKeeper::restore(DeviceSteps& steps) {
    if (!m_address || !m_kept) return kStepOk;
    return steps.WriteOwnWords(AreaKind::kAreaProg, {{*m_address, *m_kept}});
}

std::uint8_t CalibrationKeeper::check(DeviceSteps& steps) {
    if (!m_address || !m_kept) return kStepOk;
    std::optional<std::uint16_t> read;
    if (const std::uint8_t result = steps.ReadWord(*m_address, read); result != kStepOk || m_turns.cancelRequested())
        return result;
    const std::uint16_t mask = m_env.session.area(ChipSession::kProg).mask();
    // Masked as in keep, since m_kept holds only masked bits. A read that brought no word counts
    // as lost and is reported as "-".
    if (read && (*read & mask) == *m_kept) return kStepOk;
    m_report.ReportLine(std::string(opstext::kCalibrationLost) + address6(*m_address) +
                            std::string(opstext::kCalibrationLostRead) + (read ? word4(*read & mask) : "-") +
                            std::string(opstext::kExpected) + word4(*m_kept) + ".",
                        ReportColour::kRed);
    return kStepFailed;
}
