#include "chipdb/chipdbfile.h"

#include "files/scratchfile.h"

ChipDbError chipFileFailure(ChipDbError::Code code, const std::filesystem::path& path, const std::string& what) {
    return {code, 0, path.string() + ": " + what};
}

ChipDbError readWholeChipFile(FileSystem& fileSystem, const std::filesystem::path& path, std::string& bytes) {
    const auto file = fileSystem.openRead(path);
    if (!file) return chipFileFailure(ChipDbError::Code::kIo, path, "cannot open the file");
    const std::int64_t size = file->size();
    if (size < 0) return chipFileFailure(ChipDbError::Code::kIo, path, "cannot read the file");
    bytes.resize(static_cast<std::size_t>(size));
    const auto span = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    if (file->read(span) != static_cast<std::ptrdiff_t>(bytes.size()))
        return chipFileFailure(ChipDbError::Code::kIo, path, "cannot read the file");
    file->close();
    return {};
}

ChipDbError writeWholeChipFile(FileSystem& fileSystem, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    std::filesystem::path scratch = path;
    scratch += ".new";
    ScratchFile file(fileSystem, scratch, path);
    if (!file.create() || !file.write(bytes) || !file.commit())
        return chipFileFailure(ChipDbError::Code::kIo, path, "cannot write the file");
    return {};
}
