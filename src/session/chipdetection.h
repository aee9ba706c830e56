#pragma once
// Which chip sits in the socket, told by the device ID a detection read,
// within one family: a chip group of the database. The command line picks
// the chip this way (--chip auto --family GROUP) and the window offers to
// switch to it; both read the ID with an entry of that family alone, for an
// entry sequence meant for another family can put a chip in a state its
// maker never tested.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipfacts.h"
#include "chipdb/chiprecord.h"

class ChipStore;

// The family's chips that have a device ID, in database order, and the
// entries to read it with: the first of them for each way the family's
// chips are entered and answer (programming type and signature word), so
// that a group holding mid-range and enhanced mid-range chips is read both
// ways, and no other group's way. Both empty for a group the database does
// not hold or whose chips have no device ID.
struct FamilyDetection {
    std::vector<ChipRecord> chips;
    std::vector<ChipRecord> entries;
};
FamilyDetection familyDetection(ChipStore& store, std::string_view group, const ChipFactsTable& facts);

// The chips of group that a signature word read with an entry of signMask
// names (ChipFactsTable::chipsNamedBy within the group).
std::vector<ChipFactsTable::Entry> groupChipsNamedBy(const ChipFactsTable& facts, std::string_view group,
                                                     std::uint16_t signature, std::uint16_t signMask);

// The chip of current's group to offer the operator after a detection with
// current's entry: the first chip named there, when current is not among
// the named (a shared ID that names current too leaves it chosen).
std::optional<ChipFactsTable::Entry> chipToOffer(const ChipRecord& current,
                                                 const std::vector<ChipFactsTable::Entry>& named);

// The operator's question for the chip offered (Windows-1251): "Код
// устройства 0E24 у микросхемы PIC16F877A. Выбрать PIC16F877A?"
std::string switchQuestion(std::uint16_t deviceId, const ChipFactsTable::Entry& offered);
