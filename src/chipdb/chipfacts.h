#pragma once
// What the database knows of a chip beyond its record: the 10960-byte record
// has no room left, and the state file and older readers rely on its layout,
// so these facts live in a companion file beside the database ("DataChip.cfg"
// has "DataChip.facts"), written by chipdb build from the text form. A chip
// without an entry there is handled as before.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chipdb/chipdberror.h"
#include "chipdb/chiprecord.h"
#include "files/filesystem.h"

struct ChipFacts {
    // The first signature word of this type with its revision bits cleared,
    // and the bits that name the type (the rest are the silicon revision).
    std::optional<std::uint16_t> deviceId;
    std::uint16_t deviceIdMask = 0;
    // The program word that holds the factory's oscillator calibration, which
    // a bulk erase clears.
    std::optional<std::uint32_t> calibrationWord;
    // The configuration word whose bits under factoryBitsMask the factory
    // set (the band-gap calibration of the PIC12F629/675 and PIC16F630/676):
    // a bulk erase clears them, and programming the configuration would
    // write the image's bits over them.
    std::optional<std::uint32_t> factoryBitsWord;
    std::uint16_t factoryBitsMask = 0;

    bool empty() const { return !deviceId && !calibrationWord && !factoryBitsWord; }
    // Whether a signature word read names another type. A word with no type
    // bit set or with all of them set says nothing (no chip answering, an
    // erased or absent signature), so it names none.
    bool namesAnotherType(std::uint16_t signature) const;
    // Whether a signature word read is this type's, whatever its revision.
    bool namesThisType(std::uint16_t signature) const;
    friend bool operator==(const ChipFacts&, const ChipFacts&) = default;
};

// The facts of every chip that has some, by group and chip name.
class ChipFactsTable {
public:
    struct Entry {
        std::string group;  // Windows-1251, as the record names them
        std::string chip;
        ChipFacts facts;
    };

    void add(Entry entry) { m_entries.push_back(std::move(entry)); }
    // The chip's facts; empty ones when it has no entry.
    ChipFacts find(const ChipRecord& chip) const;
    // The chips a signature word read names, in the table's order: several
    // where parts share one device ID; none for a word that says nothing
    // (ChipFacts::namesAnotherType) or an ID no chip here has. Only chips
    // whose device-ID word is as wide as wordMask (the signature mask of the
    // chip read with) count: a mid-range ID may equal a PIC18 one, but a
    // read with one family's entry finds only that family's chips.
    std::vector<Entry> chipsNamedBy(std::uint16_t signature, std::uint16_t wordMask) const;

private:
    std::vector<Entry> m_entries;
};

// "DataChip.cfg" -> "DataChip.facts", in the same folder.
std::filesystem::path chipFactsPath(const std::filesystem::path& database);

// The facts file of a database: a missing file is an empty table; a file
// that is not in the text form is an error.
ChipDbError readChipFacts(FileSystem& fileSystem, const std::filesystem::path& path, ChipFactsTable& table);

// The facts file of database for these records (facts: one for each): the
// file is written when some record has facts and removed when none has, so
// that an old file never gives a chip facts its database no longer has.
ChipDbError writeChipFactsBeside(FileSystem& fileSystem, const std::filesystem::path& database,
                                 const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts);
