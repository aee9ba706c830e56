#pragma once
// A mid-range chip laid out like the PIC16F87x family: program at 0, the
// identifier at 2000h, signature 2006h, configuration 2007h and data EEPROM
// at 2100h. The program and data sizes vary between tests.

#include "chipdb/chiprecord.h"

inline ChipRecord midRangeChip(std::uint32_t progSize, std::uint32_t dataSize) {
    ChipRecord chip;
    chip.ProgType = 0x02;
    chip.ProgSize = progSize;
    chip.ProgMask = 0x3FFF;
    chip.DataStart = 0x2100;
    chip.DataSize = dataSize;
    chip.DataMask = 0xFF;
    chip.IdStart = 0x2000;
    chip.IdSize = 4;
    chip.IdMask = 0x3FFF;
    chip.SignStart = 0x2006;
    chip.SignSize = 1;
    chip.SignMask = 0x3FFF;
    chip.CfgStart = 0x2007;
    chip.CfgSize = 1;
    chip.CfgMask = 0x3FFF;
    return chip;
}
