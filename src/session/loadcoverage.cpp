#include "session/loadcoverage.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "config/configgrid.h"
#include "image/areaimage.h"
#include "session/chipsession.h"

LoadCoverage::LoadCoverage(ChipSession& session) {
    const auto areas = session.presentAreas();
    for (const ChipSession::Area kind : {ChipSession::kProg, ChipSession::kData, ChipSession::kId}) {
        const AreaImage* area = areas[kind];
        if (area == nullptr) continue;
        const WordBuffer& image = area->image();
        for (std::int32_t i = 0; i < image.count(); ++i)
            if ((image.data()[i] & area->mask()) != area->mask())
                m_heldBefore.push_back(static_cast<std::uint32_t>(area->start() + i));
    }
    if (const ConfigGrid* config = session.presentConfig()) {
        for (int row = 0; row < config->size(); ++row)
            if ((config->word(row) & config->mask()) != config->mask()) m_heldBefore.push_back(config->address(row));
    }
}

void LoadCoverage::cover(std::uint32_t start, std::uint64_t count) {
    if (count > 0) m_covered.emplace_back(start, std::uint64_t{start} + count);
}

bool LoadCoverage::othersKept() const {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs = m_covered;
    std::sort(runs.begin(), runs.end());
    // Merged, so that each word looks at one run only.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> merged;
    for (const auto& run : runs) {
        if (!merged.empty() && run.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, run.second);
        else
            merged.push_back(run);
    }
    return std::any_of(m_heldBefore.begin(), m_heldBefore.end(), [&merged](std::uint32_t address) {
        const auto after = std::upper_bound(merged.begin(), merged.end(), std::pair<std::uint64_t, std::uint64_t>{
                                                                               address, UINT64_MAX});
        return after == merged.begin() || std::prev(after)->second <= address;
    });
}
