/*
 * Turns a chip record into one hex string by appending fixed-width fields in wire order, so a
 * changed order or width moves every value behind it.
 */
#include "link/initdata.h"

#include "chipdb/chiprecord.h"
#include "text/hextext.h"

std::string BuildInitData(const ChipRecord& chip) {
    std::string out;
    const auto add = [&out](std::uint32_t value, int digits) { out += ValueToHex(value, digits); };
    add(chip.ProgType, 2);
    add(chip.ProgStart, 6);
    add(chip.ProgSize, 6);
    add(chip.ProgMask, 4);
    add(chip.DataStart, 6);
    add(chip.DataSize, 6);
    add(chip.DataMask, 4);
    add(chip.IdStart, 6);
    add(chip.IdSize, 2);
    add(chip.IdMask, 4);
    add(chip.SignStart, 6);
    add(chip.SignSize, 2);
    add(chip.SignMask, 4);
    add(chip.CfgStart, 6);
    add(chip.CfgSize, 2);
    add(chip.CfgMask, 4);
    // Notes "a", "b", "", "d" send two codes: the loop ends at the gap.
    for (std::size_t k = 0; k < ChipRecord::kParamCount && !chip.ParamNotes[k].empty(); ++k) add(chip.ParamCodes[k], 2);
    return out;
}
