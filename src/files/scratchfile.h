#pragma once
// A new version of a file is written to a scratch file beside it, made
// durable, and then renamed over the file in one step. Until commit()
// succeeds the target is untouched; after a failure or without a commit the
// scratch file is removed, so none is ever left behind.

#include <filesystem>
#include <memory>
#include <span>

#include "files/filesystem.h"

class ScratchFile {
public:
    ScratchFile(FileSystem& fileSystem, std::filesystem::path scratch, std::filesystem::path target);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    bool create();
    bool write(std::span<const std::uint8_t> bytes);
    // As File::copyFrom; a failure discards the scratch file.
    std::int64_t copyFrom(File& source, std::span<const File::Piece> pieces);
    // Flush, sync, close, then replace the target.
    bool commit();
    // Closes and removes the scratch file; the target stays as it was.
    void discard();

private:
    FileSystem& m_fileSystem;
    std::filesystem::path m_scratch;
    std::filesystem::path m_target;
    std::unique_ptr<File> m_file;
};
