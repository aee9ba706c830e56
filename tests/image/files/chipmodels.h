#pragma once
// The models behind the main window's area views and configuration grid,
// set up for a chip the way the window applies a chip: each present area
// from its start, size and mask, the grid from the configuration area and
// the record's editor lines, trimmed, empty ones left out. Used by the image
// flow tests, the state tests and the state fuzz target.

#include <string>
#include <vector>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/chipimage.h"
#include "image/hextext.h"
#include "image/tmyhexarea.h"

struct ChipModels {
    TMyHexArea prog, data, id, sign;
    ConfigGrid cfg;

    // False when a model refused its set-up (the window would show that
    // model's error and go on).
    bool apply(const ChipRecord& chip) {
        bool ok = true;
        if (chip.hasProgArea())
            ok &= prog.mySetArea(static_cast<std::int32_t>(chip.ProgStart), static_cast<std::int32_t>(chip.ProgSize),
                                 chip.ProgMask);
        if (chip.hasDataArea())
            ok &= data.mySetArea(static_cast<std::int32_t>(chip.DataStart), static_cast<std::int32_t>(chip.DataSize),
                                 chip.DataMask);
        if (chip.hasCfgArea()) {
            std::vector<std::string> lines;
            for (const std::string& line : chip.EditorLines) {
                std::string trimmed = TrimSpaces(line);
                if (!trimmed.empty()) lines.push_back(std::move(trimmed));
            }
            ok &= cfg.myInit(chip.CfgStart, chip.CfgSize, lines, chip.CfgMask);
        }
        if (chip.hasIdArea()) ok &= id.mySetArea(static_cast<std::int32_t>(chip.IdStart), chip.IdSize, chip.IdMask);
        if (chip.hasSignArea())
            ok &= sign.mySetArea(static_cast<std::int32_t>(chip.SignStart), chip.SignSize, chip.SignMask);
        return ok;
    }

    ChipImage image() { return {&prog, &data, &id, &sign, &cfg}; }
};
