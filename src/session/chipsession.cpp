#include "session/chipsession.h"

#include <algorithm>
#include <optional>

#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
std::string errorOf(const std::string& modelText) {
    return modelText.empty() ? std::string("Непредвиденная ошибка при обработке данных"_w) : modelText;
}
}  // namespace

std::vector<std::string> ChipSession::applyChip(const ChipRecord& record) {
    if (std::string refusal = record.areaError(); !refusal.empty()) return {std::move(refusal)};
    m_chip = record;
    m_facts = m_factsTable.find(record);
    std::vector<std::string> errors;
    auto setUp = [&](Area view, bool present, std::uint32_t start, std::uint32_t size, std::uint16_t mask) {
        AreaImage& area = m_areas[view];
        if (!present || area.setArea(static_cast<std::int32_t>(start), static_cast<std::int32_t>(size), mask))
            return;
        errors.push_back(area.errorText());
    };
    setUp(kProg, m_chip.hasProgArea(), m_chip.ProgStart, m_chip.ProgSize, m_chip.ProgMask);
    setUp(kData, m_chip.hasDataArea(), m_chip.DataStart, m_chip.DataSize, m_chip.DataMask);
    if (m_chip.hasCfgArea()) {
        std::vector<std::string> lines;
        for (const std::string& line : m_chip.EditorLines) {
            std::string trimmed = TrimSpaces(line);
            if (!trimmed.empty()) lines.push_back(std::move(trimmed));
        }
        if (!m_config.setUp(m_chip.CfgStart, m_chip.CfgSize, lines, m_chip.CfgMask))
            errors.push_back(m_config.errorText());
    }
    setUp(kId, m_chip.hasIdArea(), m_chip.IdStart, m_chip.IdSize, m_chip.IdMask);
    setUp(kSign, m_chip.hasSignArea(), m_chip.SignStart, m_chip.SignSize, m_chip.SignMask);
    return errors;
}

std::array<AreaImage*, ChipSession::kAreaCount> ChipSession::presentAreas() {
    return {m_chip.hasProgArea() ? &m_areas[kProg] : nullptr, m_chip.hasDataArea() ? &m_areas[kData] : nullptr,
            m_chip.hasIdArea() ? &m_areas[kId] : nullptr, m_chip.hasSignArea() ? &m_areas[kSign] : nullptr};
}

void ChipSession::setFactsTable(ChipFactsTable table) {
    m_factsTable = std::move(table);
    m_facts = m_factsTable.find(m_chip);
}

ConfigGrid* ChipSession::presentConfig() { return m_chip.hasCfgArea() ? &m_config : nullptr; }

ChipSession::WalkResult ChipSession::walkAreas(const AreaStep& areaStep, const ConfigStep& configStep) {
    WalkResult result;
    const auto areas = presentAreas();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (areas[i] == nullptr) continue;
        bool allInside = false;
        if (!areaStep(*areas[i], static_cast<Area>(i), allInside)) {
            result.error = errorOf(areas[i]->errorText());
            return result;
        }
        if (allInside) {
            result.taken = true;
            return result;
        }
    }
    if (ConfigGrid* cfg = presentConfig()) {
        bool outside = true;
        if (!configStep(*cfg, outside)) {
            result.error = errorOf(cfg->errorText());
            return result;
        }
        result.taken = !outside;
    }
    return result;
}

ChipSession::PlaceResult ChipSession::placeData(std::string_view text) {
    const WalkResult walk = walkAreas(
        [text](AreaImage& area, Area, bool& allInside) { return area.placeWords(text, allInside); },
        [text](ConfigGrid& grid, bool& outside) { return grid.placeWords(text, outside); });
    PlaceResult result;
    result.error = walk.error;
    if (walk.taken || !walk.error.empty()) return result;
    const std::optional<std::uint32_t> first = DataTextAddress(text);
    if (!first) return result;
    const std::uint64_t words = (text.size() - kDataTextAddressDigits) / kDataTextWordDigits;
    // An area model takes the words from the start of the text up to the
    // first one outside it (AreaImage::placeWords), so only the area that
    // holds the first word took any; the grid took every word inside it,
    // wherever it stood in the text.
    std::uint64_t takenEnd = *first;
    for (const AreaImage* area : presentAreas()) {
        if (area == nullptr || area->size() <= 0) continue;
        const auto start = static_cast<std::uint64_t>(area->start());
        const std::uint64_t end = start + static_cast<std::uint64_t>(area->size());
        if (*first >= start && *first < end) takenEnd = std::min(end, *first + words);
    }
    const ConfigGrid* grid = presentConfig();
    for (std::uint64_t address = takenEnd; address < *first + words; ++address) {
        if (grid != nullptr && address >= grid->start() &&
            address < std::uint64_t{grid->start()} + static_cast<std::uint64_t>(grid->size()))
            continue;
        if (result.lostWords == 0) result.firstLost = static_cast<std::uint32_t>(address);
        ++result.lostWords;
    }
    result.placed = result.lostWords == 0;
    return result;
}
