#include "session/chipdetection.h"

#include <algorithm>

#include "chipdb/chipstore.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
bool sameEntry(const ChipRecord& a, const ChipRecord& b) {
    return a.ProgType == b.ProgType && a.SignStart == b.SignStart && a.SignSize == b.SignSize &&
           a.SignMask == b.SignMask;
}
}  // namespace

FamilyDetection familyDetection(ChipStore& store, std::string_view group, const ChipFactsTable& facts) {
    FamilyDetection family;
    const std::optional<int> g = store.findGroup(group);
    if (!g) return family;
    for (int c = 0; c < store.chipCount(*g); ++c) {
        ChipRecord record;
        if (store.readChip(group, store.chipName(*g, c), record) != ChipStore::Outcome::kTrue) continue;
        if (!record.hasSignArea() || !facts.find(record).deviceId) continue;
        if (std::none_of(family.entries.begin(), family.entries.end(),
                         [&](const ChipRecord& entry) { return sameEntry(entry, record); }))
            family.entries.push_back(record);
        family.chips.push_back(std::move(record));
    }
    return family;
}

std::vector<ChipFactsTable::Entry> groupChipsNamedBy(const ChipFactsTable& facts, std::string_view group,
                                                     std::uint16_t signature, std::uint16_t signMask) {
    std::vector<ChipFactsTable::Entry> named = facts.chipsNamedBy(signature, signMask);
    std::erase_if(named, [group](const ChipFactsTable::Entry& entry) { return entry.group != group; });
    return named;
}

std::optional<ChipFactsTable::Entry> chipToOffer(const ChipRecord& current,
                                                 const std::vector<ChipFactsTable::Entry>& named) {
    const auto isCurrent = [&](const ChipFactsTable::Entry& e) {
        return e.group == current.GroupName && e.chip == current.ChipName;
    };
    if (std::any_of(named.begin(), named.end(), isCurrent)) return std::nullopt;
    for (const ChipFactsTable::Entry& entry : named)
        if (entry.group == current.GroupName) return entry;
    return std::nullopt;
}

std::string switchQuestion(std::uint16_t deviceId, const ChipFactsTable::Entry& offered) {
    return std::string("Код устройства "_w) + ValueToHex(deviceId, 4) + std::string(" у микросхемы "_w) + offered.chip +
           std::string(". Выбрать "_w) + offered.chip + "?";
}
