#pragma once
// The code memory map of one device as gputils' linker script gives it: the
// CODEPAGE lines (program pages, ID locations, configuration, device ID,
// data EEPROM). Addresses are those of gpasm: words on the 12- and 14-bit
// cores, bytes on PIC18.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CodePage {
    std::string name;  // lower case, without a leading '.'
    std::uint32_t start = 0;
    std::uint32_t end = 0;  // last address, inclusive
    bool isProtected = false;
};

struct LinkerScript {
    std::vector<CodePage> pages;

    // Lines of #IFDEF blocks are taken as for a plain link, with none of the
    // linker's symbols (_DEBUGCODESTART, _CRUNTIME, ...) defined; a page whose
    // bounds are symbols rather than numbers is left out.
    static LinkerScript parse(std::string_view text);

    // The first page with one of the names, or none.
    std::optional<CodePage> find(std::span<const std::string_view> names) const;
};

// The names gputils gives the special pages across its device families.
inline constexpr std::array<std::string_view, 2> kConfigPageNames{"config", "cfgmem"};
inline constexpr std::array<std::string_view, 3> kIdPageNames{"idlocs", "userid", "usrlocs"};
inline constexpr std::array<std::string_view, 2> kDevIdPageNames{"devid", "device_id"};
// Data EEPROM, or the self-writable data flash of some baseline chips.
inline constexpr std::array<std::string_view, 2> kDataPageNames{"eedata", "flashdata"};
