#include "chipdb/chipdbconvert.h"

#include <memory>
#include <span>
#include <string>

#include "chipdb/chipdbtext.h"
#include "files/scratchfile.h"

namespace {

ChipDbError failure(ChipDbError::Code code, const std::filesystem::path& path, const std::string& what) {
    return {code, 0, path.string() + ": " + what};
}

ChipDbError readWholeFile(FileSystem& fileSystem, const std::filesystem::path& path, std::string& bytes) {
    const auto file = fileSystem.openRead(path);
    if (!file) return failure(ChipDbError::Code::kIo, path, "cannot open the file");
    const std::int64_t size = file->size();
    if (size < 0) return failure(ChipDbError::Code::kIo, path, "cannot read the file");
    bytes.resize(static_cast<std::size_t>(size));
    const auto span = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (file->read(span) != static_cast<std::ptrdiff_t>(bytes.size()))
        return failure(ChipDbError::Code::kIo, path, "cannot read the file");
    file->close();
    return {};
}

ChipDbError writeWholeFile(FileSystem& fileSystem, const std::filesystem::path& path,
                           std::span<const std::uint8_t> bytes) {
    std::filesystem::path scratch = path;
    scratch += ".new";
    ScratchFile file(fileSystem, scratch, path);
    if (!file.create() || !file.write(bytes) || !file.commit())
        return failure(ChipDbError::Code::kIo, path, "cannot write the file");
    return {};
}

std::span<const std::uint8_t> asBytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

ChipDbError readChipRecords(FileSystem& fileSystem, const std::filesystem::path& path,
                            std::vector<ChipRecord>& records) {
    std::string bytes;
    if (auto error = readWholeFile(fileSystem, path, bytes); !error.ok()) return error;
    if (bytes.size() % ChipRecord::kSize != 0)
        return failure(ChipDbError::Code::kBadRecordFile, path,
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
    return writeWholeFile(fileSystem, path, bytes);
}

ChipDbError dumpChipDatabase(FileSystem& fileSystem, const std::filesystem::path& database,
                             const std::filesystem::path& text) {
    std::vector<ChipRecord> records;
    if (auto error = readChipRecords(fileSystem, database, records); !error.ok()) return error;
    return writeWholeFile(fileSystem, text, asBytes(writeChipDbText(records)));
}

ChipDbError buildChipDatabase(FileSystem& fileSystem, const std::filesystem::path& text,
                              const std::filesystem::path& database) {
    std::string content;
    if (auto error = readWholeFile(fileSystem, text, content); !error.ok()) return error;
    const ChipDbText parsed = parseChipDbText(content, text.string());
    if (!parsed.error.ok()) return parsed.error;
    return writeChipRecords(fileSystem, database, parsed.records);
}
