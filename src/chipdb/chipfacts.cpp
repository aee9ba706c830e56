/*
 * Keeps the facts of chips in a file beside their database and compares a signature word read from
 * a chip with the known device IDs. The file has the text form of the database, so reading and
 * writing go through the chipdbtext functions. Comparisons go through typeBits, so that a word
 * which says nothing neither confirms nor contradicts a type.
 */
#include "chipdb/chipfacts.h"

#include <algorithm>
#include <bit>
#include <span>

#include "chipdb/chipdbfile.h"
#include "chipdb/chipdbtext.h"

namespace {
// The type bits of a word read, when they say something: none set or all
// set is no chip answering, or an erased or absent signature.
std::optional<std::uint16_t> typeBits(std::uint16_t signature, std::uint16_t mask) {
    // With mask 0x3FE0 a read of 0x0FC5 gives type 0x0FC0, its low five bits being dropped; a read
    // of 0x3FFF gives 0x3FE0, the mask itself, and so no type.
    const std::uint16_t type = signature & mask;
    if (mask == 0 || type == 0 || type == mask) return std::nullopt;
    return type;
}
}  // namespace

// Not the opposite of namesThisType: both are false when the chip has no device ID or the word
// says nothing.
bool ChipFacts::namesAnotherType(std::uint16_t signature) const {
    if (!deviceId) return false;
    const std::optional<std::uint16_t> type = typeBits(signature, deviceIdMask);
    return type && *type != (*deviceId & deviceIdMask);
}

bool ChipFacts::namesThisType(std::uint16_t signature) const {
    if (!deviceId) return false;
    const std::optional<std::uint16_t> type = typeBits(signature, deviceIdMask);
    return type && *type == (*deviceId & deviceIdMask);
}

ChipFacts ChipFactsTable::find(const ChipRecord& chip) const {
    for (const Entry& entry : m_entries)
        if (entry.group == chip.GroupName && entry.chip == chip.ChipName) return entry.facts;
    return {};
}

std::vector<ChipFactsTable::Entry> ChipFactsTable::chipsNamedBy(std::uint16_t signature, std::uint16_t wordMask) const {
    std::vector<Entry> named;
    // Widths are compared by the highest set bit: masks 0x3FE0 and 0x3FFF both give 14, while
    // 0xFFE0 gives 16 and is passed over.
    for (const Entry& entry : m_entries)
        if (std::bit_width(entry.facts.deviceIdMask) == std::bit_width(wordMask) && entry.facts.namesThisType(signature))
            named.push_back(entry);
    return named;
}

std::filesystem::path chipFactsPath(const std::filesystem::path& database) {
    std::filesystem::path path = database;
    return path.replace_extension(".facts");
}

ChipDbError readChipFacts(FileSystem& fileSystem, const std::filesystem::path& path, ChipFactsTable& table) {
    // Cleared first, so entries from an earlier read do not survive a missing file or an error.
    table = {};
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) return {};
    std::string content;
    if (auto error = readWholeChipFile(fileSystem, path, content); !error.ok()) return error;
    const ChipDbText parsed = parseChipDbText(content, path.string());
    if (!parsed.error.ok()) return parsed.error;
    for (std::size_t i = 0; i < parsed.records.size(); ++i)
        if (!parsed.facts[i].empty())
            table.add({parsed.records[i].GroupName, parsed.records[i].ChipName, parsed.facts[i]});
    return {};
}

ChipDbError writeChipFactsBeside(FileSystem& fileSystem, const std::filesystem::path& database,
                                 const std::vector<ChipRecord>& records, const std::vector<ChipFacts>& facts) {
    const std::filesystem::path path = chipFactsPath(database);
    // Also true for an empty list, which therefore removes the file too.
    if (std::all_of(facts.begin(), facts.end(), [](const ChipFacts& f) { return f.empty(); })) {
        std::error_code ignored;
        // A failed removal is an error, because the file left behind would still be read as this
        // database's facts.
        if (std::filesystem::exists(path, ignored) && !fileSystem.remove(path))
            return chipFileFailure(ChipDbError::Code::kIo, path, "cannot remove the old facts file");
        return {};
    }
    const std::string text = writeChipFactsText(records, facts);
    return writeWholeChipFile(fileSystem, path,
                              std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
