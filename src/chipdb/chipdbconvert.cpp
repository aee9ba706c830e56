#include "chipdb/chipdbconvert.h"

#include <memory>
#include <span>
#include <string>

#include "chipdb/chipdbfile.h"
#include "chipdb/chipdbtext.h"
#include "chipdb/chipfacts.h"

namespace {

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

ChipDbError readChipRecords(FileSystem& fileSystem, const std::filesystem::path& path,
                            std::vector<ChipRecord>& records) {
    std::string bytes;
    if (auto error = readWholeChipFile(fileSystem, path, bytes); !error.ok()) return error;
    if (bytes.size() % ChipRecord::kSize != 0)
        return chipFileFailure(ChipDbError::Code::kBadRecordFile, path,
                       std::to_string(bytes.size()) + " bytes are not a whole number of " +
                           std::to_string(ChipRecord::kSize) + "-byte records");
    records.clear();
    const auto all = asBytes(bytes);
    for (std::size_t at = 0; at < all.size(); at += ChipRecord::kSize)
        records.push_back(ChipRecord::fromBytes(all.subspan(at).first<ChipRecord::kSize>()));
    return {};
}

ChipDbError writeChipRecords(FileSystem& fileSystem, const std::filesystem::path& path,
                             const std::vector<ChipRecord>& records) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(records.size() * ChipRecord::kSize);
    for (const auto& r : records) {
        const auto one = r.toBytes();
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return writeWholeChipFile(fileSystem, path, bytes);
}

ChipDbError dumpChipDatabase(FileSystem& fileSystem, const std::filesystem::path& database,
                             const std::filesystem::path& text) {
    std::vector<ChipRecord> records;
    if (auto error = readChipRecords(fileSystem, database, records); !error.ok()) return error;
    ChipFactsTable table;
    if (auto error = readChipFacts(fileSystem, chipFactsPath(database), table); !error.ok()) return error;
    std::vector<ChipFacts> facts;
    for (const ChipRecord& record : records) facts.push_back(table.find(record));
    return writeWholeChipFile(fileSystem, text, asBytes(writeChipDbText(records, facts)));
}

ChipDbError buildChipDatabase(FileSystem& fileSystem, const std::filesystem::path& text,
                              const std::filesystem::path& database) {
    std::string content;
    if (auto error = readWholeChipFile(fileSystem, text, content); !error.ok()) return error;
    const ChipDbText parsed = parseChipDbText(content, text.string());
    if (!parsed.error.ok()) return parsed.error;
    if (auto error = writeChipRecords(fileSystem, database, parsed.records); !error.ok()) return error;
    return writeChipFactsBeside(fileSystem, database, parsed.records, parsed.facts);
}
