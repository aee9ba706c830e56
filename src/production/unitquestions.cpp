#include "production/unitquestions.h"

#include <algorithm>

#include "session/chipsession.h"

UnitQuestions unitQuestions(const ChipSession& session, const std::vector<JobRequest>& program) {
    UnitQuestions questions;
    if (session.chip().hasCfgArea() && std::any_of(program.begin(), program.end(), ProgramsConfiguration))
        questions.protection = ProtectingOptions(session.config());
    const std::optional<std::uint32_t> address = session.facts().calibrationWord;
    const bool programsProgram = std::any_of(program.begin(), program.end(), [](const JobRequest& request) {
        return request.kind == JobKind::kProgramAll || request.kind == JobKind::kProgramProg;
    });
    if (!address || !programsProgram || !session.chip().hasProgArea()) return questions;
    const AreaImage& area = session.area(ChipSession::kProg);
    const std::int64_t index = static_cast<std::int64_t>(*address) - area.start();
    if (index < 0 || index >= area.count()) return questions;
    const std::uint16_t word = area.image().data()[index] & area.mask();
    // A blank word takes the chip's own: nothing to ask.
    if (word != area.mask()) questions.calibration = UnitQuestions::Calibration{*address, word};
    return questions;
}
