#include "chipsession.h"

std::string ChipSession::applyChip(const ChipRecord& record) {
    m_chip = record;
    if (std::string error = record.areaError(); !error.empty()) return error;
    std::string firstError;
    SetUpChipImage(record, image(), [&firstError](const std::string& text) {
        if (firstError.empty()) firstError = text;
    });
    return firstError;
}

std::array<ChipSession::NamedArea, 3> ChipSession::comparedAreas() const {
    return {{{"program", m_chip.hasProgArea() ? &m_prog : nullptr},
             {"data", m_chip.hasDataArea() ? &m_data : nullptr},
             {"identifier", m_chip.hasIdArea() ? &m_id : nullptr}}};
}
