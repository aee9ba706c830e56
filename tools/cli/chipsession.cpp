#include "chipsession.h"

#include <vector>

#include "image/hextext.h"

std::string ChipSession::applyChip(const ChipRecord& record) {
    m_chip = record;
    if (std::string error = record.areaError(); !error.empty()) return error;
    struct Setup {
        bool present;
        TMyHexArea& area;
        std::uint32_t start;
        std::uint32_t size;
        std::uint16_t mask;
    };
    const Setup setups[] = {
        {record.hasProgArea(), m_prog, record.ProgStart, record.ProgSize, record.ProgMask},
        {record.hasDataArea(), m_data, record.DataStart, record.DataSize, record.DataMask},
        {record.hasIdArea(), m_id, record.IdStart, record.IdSize, record.IdMask},
        {record.hasSignArea(), m_sign, record.SignStart, record.SignSize, record.SignMask},
    };
    for (const Setup& s : setups) {
        if (!s.present) continue;
        if (!s.area.mySetArea(static_cast<std::int32_t>(s.start), static_cast<std::int32_t>(s.size), s.mask))
            return s.area.prStError();
    }
    if (record.hasCfgArea()) {
        std::vector<std::string> lines;
        for (const std::string& line : record.EditorLines) {
            std::string trimmed = TrimSpaces(line);
            if (!trimmed.empty()) lines.push_back(std::move(trimmed));
        }
        if (!m_cfg.myInit(record.CfgStart, record.CfgSize, lines, record.CfgMask)) return m_cfg.prStError();
    }
    return {};
}

std::array<ChipSession::NamedArea, 3> ChipSession::comparedAreas() const {
    return {{{"program", m_chip.hasProgArea() ? &m_prog : nullptr},
             {"data", m_chip.hasDataArea() ? &m_data : nullptr},
             {"identifier", m_chip.hasIdArea() ? &m_id : nullptr}}};
}
