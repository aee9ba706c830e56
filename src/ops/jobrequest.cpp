#include "ops/jobrequest.h"

#include "chipdb/chiprecord.h"
#include "text/cp1251.h"

std::string_view JobRefusal(const ChipRecord& chip, JobKind kind) {
    // The version query asks the device alone, whatever chip is chosen.
    if (kind == JobKind::kVersion || chip.isService() == (kind == JobKind::kUpgrade)) return {};
    return "В выполнении отказано. Неправильно выбран тип микросхемы."_w;
}
