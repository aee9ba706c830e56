#include "files/scratchfile.h"

#include <utility>

ScratchFile::ScratchFile(FileSystem& fileSystem, std::filesystem::path scratch, std::filesystem::path target)
    : m_fileSystem(fileSystem), m_scratch(std::move(scratch)), m_target(std::move(target)) {}

ScratchFile::~ScratchFile() { discard(); }

bool ScratchFile::create() {
    discard();
    m_file = m_fileSystem.create(m_scratch);
    return m_file != nullptr;
}

bool ScratchFile::write(std::span<const std::uint8_t> bytes) {
    if (!m_file) return false;
    if (m_file->write(bytes)) return true;
    discard();
    return false;
}

std::int64_t ScratchFile::copyFrom(File& source, std::span<const File::Piece> pieces) {
    if (!m_file) return -1;
    const std::int64_t done = m_file->copyFrom(source, pieces);
    if (done < 0) discard();
    return done;
}

bool ScratchFile::commit() {
    if (!m_file) return false;
    // Only a file whose bytes are on the disk may take the target's place;
    // otherwise a power cut right after the rename could leave it empty.
    if (!m_file->flush() || !m_file->sync() || !m_file->close()) {
        discard();
        return false;
    }
    m_file.reset();
    if (!m_fileSystem.replace(m_scratch, m_target)) {
        m_fileSystem.remove(m_scratch);
        return false;
    }
    return true;
}

void ScratchFile::discard() {
    if (!m_file) return;
    m_file->close();
    m_file.reset();
    m_fileSystem.remove(m_scratch);
}
