/*
 * Tells a chip's core family from its name and the addresses in its linker script, then gives the
 * programming type and masks of that family.
 */
#include "corefamily.h"

std::optional<CoreFamily> detectFamily(std::string_view deviceName, const LinkerScript& script) {
    if (deviceName.starts_with("17")) return CoreFamily::kPic17;
    const auto config = script.find(kConfigPageNames);
    const auto id = script.find(kIdPageNames);
    const std::uint32_t pic18Ids = 0x200000;
    // Tested before the check for a missing configuration page, so a PIC18 is recognised by name
    // or ID address without one.
    if (deviceName.starts_with("18") || (id && id->start >= pic18Ids) || (config && config->start >= pic18Ids))
        return CoreFamily::kPic18;
    if (!config) return std::nullopt;
    // The higher bound comes first: 8007h would pass the 2000h test as well.
    if (config->start >= 0x8000) return CoreFamily::kEnhancedMid;
    if (config->start >= 0x2000) return CoreFamily::kMidRange;
    return CoreFamily::kBaseline;
}

std::optional<FamilyTraits> familyTraits(CoreFamily family) {
    switch (family) {
        case CoreFamily::kBaseline: return FamilyTraits{0x01, 0x0FFF, 0x0FFF, false};
        case CoreFamily::kMidRange: return FamilyTraits{0x02, 0x3FFF, 0x3FFF, false};
        case CoreFamily::kEnhancedMid: return FamilyTraits{0x03, 0x3FFF, 0x3FFF, false};
        case CoreFamily::kPic18: return FamilyTraits{0x04, 0xFFFF, 0x00FF, true};
        case CoreFamily::kPic17: return std::nullopt;
    }
    return std::nullopt;
}
