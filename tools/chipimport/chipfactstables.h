#pragma once
// The chip facts the library's records cannot carry, from the tables in
// data/chipfacts, each value cross-checked there against its sources:
//
//   deviceids.txt    CHIP GROUP DEVICE_ID MASK SHARES_WITH DOCUMENT CONFIRMED_BY
//   calibration.txt  CHIP ADDRESS KIND MASK ERASE_CLEARS BACKUP DOCUMENT CONFIRMED_BY
//
// whitespace-separated, '#' starting a comment line; hex without a prefix,
// '-' for none and '?' for a value no source confirmed. The importer gives
// each imported chip its facts from here.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chipdb/chipfacts.h"
#include "chipdb/chiprecord.h"

struct DeviceIdRow {
    std::string chip;
    std::string group;
    std::optional<std::uint16_t> id;  // none: the chip has no device ID
    std::uint16_t mask = 0;
    bool unknown = false;             // '?': no source confirmed it
    std::vector<std::string> sharesWith;
    std::string document;  // the chip maker's programming document, "DS39589"
    std::vector<std::string> confirmedBy;
};

struct CalibrationRow {
    std::string chip;
    std::uint32_t address = 0;  // the first word of a range "a-b"
    std::uint32_t words = 1;
    std::string kind;  // retlw, movlw, word or bits
    std::uint16_t mask = 0;
    bool eraseClears = false;
    std::optional<std::uint32_t> backup;
    std::string document;  // the chip maker's programming document, "DS39589"
    std::vector<std::string> confirmedBy;
};

struct ChipFactsTables {
    std::map<std::string, DeviceIdRow> deviceIds;  // by chip name
    std::multimap<std::string, CalibrationRow> calibration;
    // Empty when both tables read; else the first fault, "FILE:LINE: what".
    std::string error;

    // Both tables of folder.
    static ChipFactsTables read(const std::filesystem::path& folder);
    // Both tables from their texts, sourceNames leading the faults.
    static ChipFactsTables parse(std::string_view deviceIds, std::string_view calibration,
                                 std::string_view deviceIdsName = "deviceids.txt",
                                 std::string_view calibrationName = "calibration.txt");

    // The facts the program reads for chip: its device ID under its mask,
    // the factory word at the end of its program area that a bulk erase
    // clears (a RETLW or MOVLW holding the oscillator calibration), and the
    // factory's bits in a configuration word.
    ChipFacts factsFor(const ChipRecord& chip) const;
};
