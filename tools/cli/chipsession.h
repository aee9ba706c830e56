#pragma once
// The current chip of one brisel18-cli run and its image: the four areas and
// the configuration grid set up from the record as the main window sets up
// its views when it applies a chip, so image files and jobs meet the same
// models.

#include <memory>
#include <string>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/tmyhexarea.h"
#include "session/chipimage.h"

class ChipSession {
public:
    // Sets the areas the record has and the grid with the record's non-empty
    // editor lines. Empty on success, else the failing component's text
    // (Windows-1251).
    std::string applyChip(const ChipRecord& record);

    ChipRecord& chip() { return m_chip; }
    ConfigGrid& cfg() { return m_cfg; }
    ChipImage image() { return {&m_prog, &m_data, &m_id, &m_sign, &m_cfg}; }

    // The areas a verify compares with the image, in file order.
    struct NamedArea {
        const char* name;
        const TMyHexArea* area;
    };
    std::array<NamedArea, 3> comparedAreas() const;

private:
    ChipRecord m_chip;
    TMyHexArea m_prog;
    TMyHexArea m_data;
    TMyHexArea m_id;
    TMyHexArea m_sign;
    ConfigGrid m_cfg;
};
