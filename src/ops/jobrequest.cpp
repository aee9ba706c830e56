#include "ops/jobrequest.h"

#include "chipdb/chiprecord.h"
#include "text/cp1251.h"

std::string_view JobRefusal(const ChipRecord& chip, JobKind kind) {
    // The version query asks the device alone, whatever chip is chosen.
    if (kind == JobKind::kVersion) return {};
    if (chip.isService() != (kind == JobKind::kUpgrade))
        return "В выполнении отказано. Неправильно выбран тип микросхемы."_w;
    // Chips without a device ID (most baseline ones) cannot tell their type.
    if (kind == JobKind::kDetect && chip.SignSize == 0)
        return "В выполнении отказано. У микросхемы этого типа нет идентификатора устройства."_w;
    return {};
}

std::string_view JobRefusal(const ChipRecord& chip, const JobRequest& request) {
    if (const std::string_view refusal = JobRefusal(chip, request.kind); !refusal.empty()) return refusal;
    if (request.usedOnly && request.kind == JobKind::kProgramAll && chip.FunNames[0].empty())
        return "В выполнении отказано. Для программирования только занятых блоков нужна функция стирания микросхемы."_w;
    if (request.keepData || request.keepId) {
        if (request.kind != JobKind::kProgramAll)
            return "В выполнении отказано. Область сохраняется только при программировании всех областей."_w;
        if (request.keepData && !chip.hasDataArea())
            return "В выполнении отказано. У микросхемы нет области данных, которую можно сохранить."_w;
        if (request.keepId && !chip.hasIdArea())
            return "В выполнении отказано. У микросхемы нет идентификатора, который можно сохранить."_w;
        if (chip.FunNames[0].empty())
            return "В выполнении отказано. Для сохранения области нужна функция стирания микросхемы."_w;
    }
    return {};
}

bool ProgramsConfiguration(const JobRequest& request) {
    return request.kind == JobKind::kProgramAll || request.kind == JobKind::kProgramCfg;
}

bool ProgramsChip(JobKind kind) {
    switch (kind) {
        case JobKind::kProgramAll:
        case JobKind::kProgramProg:
        case JobKind::kProgramData:
        case JobKind::kProgramId:
        case JobKind::kProgramCfg:
            return true;
        default:
            return false;
    }
}

JobRequest WithJobOptions(JobRequest request, const JobOptions& options) {
    request.usedOnly = request.usedOnly || (options.usedOnly && request.kind == JobKind::kProgramAll);
    request.keepData = request.keepData || (options.keepData && request.kind == JobKind::kProgramAll);
    const bool reads = request.kind == JobKind::kVerify || request.kind == JobKind::kBlankCheck;
    request.failFast = request.failFast || (options.failFast && reads);
    return request;
}
