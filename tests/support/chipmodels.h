#pragma once
// The models behind the main window's area views and configuration grid,
// set up for a chip the way the window applies a chip: each present area
// from its start, size and mask, the grid from the configuration area and
// the record's editor lines, trimmed, empty ones left out. Used by the image
// flow tests, the state tests and the state fuzz target.

#include <string>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/tmyhexarea.h"
#include "session/chipimage.h"

struct ChipModels {
    TMyHexArea prog, data, id, sign;
    ConfigGrid cfg;

    // False when a model refused its set-up (the window would show that
    // model's error and go on).
    bool apply(const ChipRecord& chip) {
        return SetUpChipImage(chip, image(), [](const std::string&) {});
    }

    ChipImage image() { return {&prog, &data, &id, &sign, &cfg}; }
};
