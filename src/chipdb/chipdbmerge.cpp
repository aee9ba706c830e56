#include "chipdb/chipdbmerge.h"

#include <map>
#include <set>
#include <string>

#include "chipdb/chipdbconvert.h"
#include "chipdb/chipfacts.h"
#include "chipdb/chipstore.h"

ChipDbMerge mergeChipRecords(std::span<const std::vector<ChipRecord>> sources) {
    ChipDbMerge merge;
    std::set<std::string> chips;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        for (const ChipRecord& record : sources[s]) {
            const bool known = !chips.insert(record.ChipName).second;
            // The first source is taken whole: it is the database as its
            // editor left it, duplicates and all.
            if (known && s > 0) {
                ++merge.skipped;
                continue;
            }
            merge.records.push_back(record);
        }
    }
    return merge;
}

std::string chipDbLimitError(const std::vector<ChipRecord>& records) {
    std::map<std::string, std::set<std::string>> groups;
    for (const ChipRecord& r : records) groups[r.GroupName].insert(r.ChipName);
    if (groups.size() > static_cast<std::size_t>(ChipStore::kMaxGroups))
        return std::to_string(groups.size()) + " groups, more than " + std::to_string(ChipStore::kMaxGroups);
    for (const auto& [group, chips] : groups)
        if (chips.size() > static_cast<std::size_t>(ChipStore::kMaxChips))
            return std::to_string(chips.size()) + " chips in one group, more than " +
                   std::to_string(ChipStore::kMaxChips);
    return {};
}

ChipDbError mergeChipDatabases(FileSystem& fileSystem, const std::filesystem::path& output,
                               std::span<const std::filesystem::path> inputs, ChipDbMerge* result) {
    std::vector<std::vector<ChipRecord>> sources(inputs.size());
    std::vector<ChipFactsTable> tables(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (auto error = readChipRecords(fileSystem, inputs[i], sources[i]); !error.ok()) return error;
        if (auto error = readChipFacts(fileSystem, chipFactsPath(inputs[i]), tables[i]); !error.ok()) return error;
    }
    ChipDbMerge merge = mergeChipRecords(sources);
    const std::string limit = chipDbLimitError(merge.records);
    if (!limit.empty()) return {ChipDbError::Code::kTooMany, 0, output.string() + ": " + limit};
    // A chip's facts from the first database that has some for it.
    std::vector<ChipFacts> facts;
    for (const ChipRecord& record : merge.records) {
        ChipFacts found;
        for (const ChipFactsTable& table : tables)
            if (found.empty()) found = table.find(record);
        facts.push_back(found);
    }
    ChipDbError error = writeChipRecords(fileSystem, output, merge.records);
    if (error.ok()) error = writeChipFactsBeside(fileSystem, output, merge.records, facts);
    if (error.ok() && result != nullptr) *result = std::move(merge);
    return error;
}
