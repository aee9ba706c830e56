#pragma once
// One chip record from one device's header and linker script, in the
// conventions of the starter database: word addresses, PIC18 areas of
// 16-bit words (even byte low, odd byte high), masks per core family, the
// data EEPROM as the data area, one editor field per option group.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "chipdb/chiprecord.h"
#include "deviceheader.h"
#include "linkerscript.h"
#include "skipreason.h"

struct ChipBuild {
    std::optional<ChipRecord> record;
    SkipReason reason = SkipReason::kNoAreas;  // when there is no record
    std::string detail;                        // e.g. the number of options that did not fit
    std::size_t emptyGroups = 0;
    std::size_t aliasGroups = 0;
};

// deviceName as gputils spells it in its file names ("16f628a").
ChipBuild buildChip(std::string_view deviceName, const DeviceHeader& header, const LinkerScript& script);

// "16f628a" -> "PIC16F628A" in group "PIC16"; "mcv08a" -> "MCV08A" in "MCV".
std::string chipNameOf(std::string_view deviceName);
std::string groupNameOf(std::string_view deviceName);
