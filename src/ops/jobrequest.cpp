#include "ops/jobrequest.h"

#include "chipdb/chiprecord.h"
#include "text/cp1251.h"

std::string_view JobRefusal(const ChipRecord& chip, JobKind kind) {
    // The version query asks the device alone, whatever chip is chosen.
    if (kind == JobKind::kVersion || chip.isService() == (kind == JobKind::kUpgrade)) return {};
    return "В выполнении отказано. Неправильно выбран тип микросхемы."_w;
}

std::string_view JobRefusal(const ChipRecord& chip, const JobRequest& request) {
    if (const std::string_view refusal = JobRefusal(chip, request.kind); !refusal.empty()) return refusal;
    const bool programs = request.kind == JobKind::kProgramAll || request.kind == JobKind::kProgramProg ||
                          request.kind == JobKind::kProgramData || request.kind == JobKind::kProgramId;
    if (request.usedOnly && programs && chip.FunNames[0].empty())
        return "В выполнении отказано. Для программирования только занятых блоков нужна функция стирания микросхемы."_w;
    return {};
}

bool ProgramsConfiguration(const JobRequest& request) {
    return request.kind == JobKind::kProgramAll || request.kind == JobKind::kProgramCfg;
}
