#include "ops/verifyfindings.h"

#include <algorithm>
#include <utility>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "config/protection.h"
#include "image/areaimage.h"
#include "ops/opstexts.h"
#include "session/chipsession.h"
#include "text/hextext.h"

namespace {
using enum ReadMode;

// The areas whose words are compared one by one, in the order the findings
// list them; the signature is the chip's own, and the configuration is
// compared by its fields' bits.
constexpr std::pair<ChipSession::Area, MemoryArea> kComparedAreas[] = {
    {ChipSession::kProg, MemoryArea::kProgram},
    {ChipSession::kData, MemoryArea::kData},
    {ChipSession::kId, MemoryArea::kIdentifier},
};
}  // namespace

VerifyFindings::VerifyFindings(ChipSession& session) : m_session(session) {}

void VerifyFindings::beginRead() { m_configDifferences.clear(); }

BlockCheck VerifyFindings::VerifyBlock(std::string_view text, ReadMode mode) {
    bool equal = false;
    const ChipSession::WalkResult walk = m_session.walkAreas(
        [&](AreaImage& area, ChipSession::Area view, bool& allInside) {
            // The signature is the chip's own and never the operator's to match.
            const bool sign = view == ChipSession::kSign;
            bool same = false;
            const bool ok = sign ? area.verifyTest(text, same, allInside) : area.verifyRead(text, same, allInside);
            equal = sign || same;
            return ok;
        },
        [&](ConfigGrid& grid, bool& outside) {
            bool same = false;
            const bool ok = grid.verifyData(text, outside, same);
            equal = mode == kReadVerifyNoCfg || same;
            if (ok && !equal) {
                const std::vector<VerifyDifference> found = blockDifferences(text, mode, false);
                m_configDifferences.insert(m_configDifferences.end(), found.begin(), found.end());
            }
            return ok;
        });
    return {walk.taken, walk.taken && equal, walk.error};
}

BlockCheck VerifyFindings::BlankBlock(std::string_view text, ReadMode mode) {
    bool blank = false;
    const ChipSession::WalkResult walk = m_session.walkAreas(
        [&](AreaImage& area, ChipSession::Area view, bool& allInside) {
            const bool sign = view == ChipSession::kSign;
            // Only the reading blank check keeps the words as the reference.
            const bool keep = mode == kReadBlank && !sign;
            bool empty = false;
            const bool ok = keep ? area.blankRead(text, empty, allInside) : area.blankTest(text, empty, allInside);
            blank = sign || empty;
            return ok;
        },
        [&](ConfigGrid& grid, bool& outside) { return grid.blankData(text, outside, blank); });
    return {walk.taken, walk.taken && blank, walk.error};
}

std::vector<VerifyDifference> VerifyFindings::blockDifferences(std::string_view text, ReadMode mode, bool withAreas) {
    std::vector<VerifyDifference> found;
    const std::optional<std::uint32_t> first = DataTextAddress(text);
    if (!first) return found;
    const bool blank = mode == kReadBlank || mode == kReadBlankTest;
    const auto areas = m_session.presentAreas();
    const ConfigGrid* grid = mode == kReadVerifyNoCfg ? nullptr : m_session.presentConfig();
    const std::size_t words = (text.size() - kDataTextAddressDigits) / kDataTextWordDigits;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint64_t address = std::uint64_t{*first} + i;
        const ParsedValue value =
            HexToValue(text.substr(kDataTextAddressDigits + i * kDataTextWordDigits, kDataTextWordDigits));
        if (value.error) continue;
        const auto read = static_cast<std::uint16_t>(value.value);
        const auto at = static_cast<std::uint32_t>(address);
        bool placed = false;
        for (const auto& [view, memory] : kComparedAreas) {
            const AreaImage* area = withAreas ? areas[view] : nullptr;
            if (area == nullptr || address < static_cast<std::uint64_t>(area->start()) ||
                address >= static_cast<std::uint64_t>(area->start()) + static_cast<std::uint64_t>(area->count()))
                continue;
            placed = true;
            const std::uint16_t expected =
                blank ? area->mask() : area->image().data()[static_cast<std::int64_t>(address) - area->start()];
            if (read != expected) found.push_back({memory, at, expected, read});
            break;
        }
        if (placed || grid == nullptr || address < grid->start() ||
            address >= std::uint64_t{grid->start()} + static_cast<std::uint64_t>(grid->size()))
            continue;
        // Only the bits some option fixes count in a configuration word.
        const int row = static_cast<int>(address - grid->start());
        const std::uint16_t expected = blank ? grid->mask() : grid->word(row);
        if (((expected ^ read) & grid->usedBits(row)) != 0)
            found.push_back({MemoryArea::kConfiguration, at, expected, read});
    }
    return found;
}

std::optional<std::string> VerifyFindings::stopAtFirstDifference(std::string_view text, ReadMode mode) {
    clearDifferences();
    const std::vector<VerifyDifference> found = blockDifferences(text, mode, true);
    if (found.empty()) return std::nullopt;
    const VerifyDifference& first = found.front();
    noteDifference(first);
    return std::string(opstext::kFirstDifference)
        .append(ValueToHex(first.address, 6))
        .append(opstext::kExpected)
        .append(ValueToHex(first.expected, 4))
        .append(opstext::kRead)
        .append(ValueToHex(first.read, 4))
        .append(".");
}

void VerifyFindings::gatherDifferences() {
    clearDifferences();
    // A verify keeps the words read as each area's reference, so a word
    // whose image differs from its reference was read otherwise.
    const auto areas = m_session.presentAreas();
    for (const auto& [view, memory] : kComparedAreas) {
        const AreaImage* area = areas[view];
        if (area == nullptr) continue;
        const std::int32_t count = std::min(area->image().count(), area->reference().count());
        for (std::int32_t k = 0; k < count; ++k) {
            const std::uint16_t expected = area->image().data()[k];
            const std::uint16_t read = area->reference().data()[k];
            if (expected != read)
                noteDifference({memory, static_cast<std::uint32_t>(area->start()) + static_cast<std::uint32_t>(k),
                                expected, read});
        }
    }
    for (const VerifyDifference& difference : m_configDifferences) noteDifference(difference);
}

std::optional<std::string> VerifyFindings::noteProtection() {
    // A chip programmed with this configuration reads back as the
    // protection lets it, not as it was written: say so, or the operator
    // hunts for a fault of the chip.
    const ConfigGrid* grid = m_session.presentConfig();
    if (grid == nullptr) return std::nullopt;
    const std::vector<ProtectionChoice> protecting = ProtectingOptions(*grid);
    if (protecting.empty()) return std::nullopt;
    m_protectionLikely = true;
    return std::string(opstext::kProtectionLikely).append(ProtectionList(protecting)).append(").");
}

std::optional<std::string> VerifyFindings::wrongChipFound(std::optional<std::uint16_t> signature) {
    const ChipFacts& facts = m_session.facts();
    if (!signature || !facts.namesAnotherType(*signature)) return std::nullopt;
    m_wrongChip = true;
    clearDifferences();
    std::string line = std::string(opstext::kWrongChip)
                           .append(ValueToHex(*signature, 4))
                           .append(opstext::kWrongChipExpected)
                           .append(m_session.chip().ChipName)
                           .append(" - ")
                           .append(ValueToHex(*facts.deviceId, 4))
                           .append(".");
    // Which chip is in the socket, where the database knows it.
    const std::vector<ChipFactsTable::Entry> named =
        m_session.factsTable().chipsNamedBy(*signature, m_session.chip().SignMask);
    for (std::size_t i = 0; i < named.size(); ++i)
        line.append(i == 0 ? opstext::kWrongChipIs : std::string_view(", ")).append(named[i].chip);
    if (!named.empty()) line.append(".");
    return line;
}

void VerifyFindings::clearDifferences() {
    m_differences.clear();
    m_differenceCount = 0;
}

void VerifyFindings::noteDifference(const VerifyDifference& difference) {
    ++m_differenceCount;
    if (m_differences.size() < JobOutcome::kMaxDifferences) m_differences.push_back(difference);
}
