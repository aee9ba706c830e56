#include "failingfilesystem.h"

namespace chipdbtest {

const char* stepName(Step step) {
    switch (step) {
        case Step::kNone: return "none";
        case Step::kCreate: return "create";
        case Step::kWrite: return "write";
        case Step::kFlush: return "flush";
        case Step::kSync: return "sync";
        case Step::kClose: return "close";
        case Step::kReplace: return "replace";
    }
    return "?";
}

class FailingFileSystem::FailingFile final : public File {
public:
    // Only the steps of a created file count; a file opened for reading is
    // merely passed through.
    FailingFile(FailingFileSystem& owner, std::unique_ptr<File> real, bool created)
        : m_owner(owner), m_real(std::move(real)), m_created(created) {}

    std::ptrdiff_t read(std::span<std::uint8_t> into) override { return m_real->read(into); }
    std::int64_t size() override { return m_real->size(); }
    std::ptrdiff_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return m_real->readAt(offset, into);
    }
    bool write(std::span<const std::uint8_t> bytes) override { return !fails(Step::kWrite) && m_real->write(bytes); }
    // A wrapped source is no platform file to the real one, which then
    // copies the portable way.
    std::int64_t copyFrom(File& source, std::span<const Piece> pieces) override {
        return fails(Step::kWrite) ? -1 : m_real->copyFrom(source, pieces);
    }
    bool flush() override { return !fails(Step::kFlush) && m_real->flush(); }
    bool sync() override { return !fails(Step::kSync) && m_real->sync(); }
    bool close() override {
        if (m_closed) return true;
        m_closed = true;
        return !fails(Step::kClose) && m_real->close();
    }

private:
    bool fails(Step step) { return m_created && m_owner.take(step); }

    FailingFileSystem& m_owner;
    std::unique_ptr<File> m_real;
    bool m_created;
    bool m_closed = false;
};

std::unique_ptr<File> FailingFileSystem::openRead(const std::filesystem::path& path) {
    auto file = platformFileSystem().openRead(path);
    if (!file || !wrapReads) return file;
    return std::make_unique<FailingFile>(*this, std::move(file), false);
}

std::unique_ptr<File> FailingFileSystem::create(const std::filesystem::path& path) {
    if (take(Step::kCreate)) return nullptr;
    auto file = platformFileSystem().create(path);
    return file ? std::make_unique<FailingFile>(*this, std::move(file), true) : nullptr;
}

bool FailingFileSystem::replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    return !take(Step::kReplace) && platformFileSystem().replace(from, to);
}

bool FailingFileSystem::remove(const std::filesystem::path& path) { return platformFileSystem().remove(path); }

bool FailingFileSystem::take(Step step) {
    steps.push_back(step);
    if (step != failAt) return false;
    if (step == Step::kWrite && writesBeforeFailure-- > 0) return false;
    return true;
}

}  // namespace chipdbtest
