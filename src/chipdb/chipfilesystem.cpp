#include "chipdb/chipfilesystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

// Writes gather in a buffer so that a database of many 10960-byte records
// reaches the disk in large blocks.
constexpr std::size_t kWriteBuffer = 1 << 20;  // bytes

class PosixFile final : public ChipFile {
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override { close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::ptrdiff_t read(std::span<std::uint8_t> into) override {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t n = ::read(m_fd, into.data() + done, into.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<std::ptrdiff_t>(done);
    }

    std::int64_t size() override {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) return -1;
        return static_cast<std::int64_t>(info.st_size);
    }

    bool seek(std::uint64_t offset) override {
        return ::lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        if (m_buffer.size() + bytes.size() > kWriteBuffer && !flush()) return false;
        if (bytes.size() >= kWriteBuffer) return writeAll(bytes);
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        return true;
    }

    bool flush() override {
        const bool ok = writeAll(m_buffer);
        m_buffer.clear();
        return ok;
    }

    bool sync() override { return ::fsync(m_fd) == 0; }

    bool close() override {
        if (m_fd < 0) return true;
        const int fd = m_fd;
        m_fd = -1;
        m_buffer.clear();
        return ::close(fd) == 0;
    }

private:
    bool writeAll(std::span<const std::uint8_t> bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int m_fd;
    std::vector<std::uint8_t> m_buffer;
};

std::unique_ptr<ChipFile> openFile(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixFile>(fd);
}

class PlatformChipFileSystem final : public ChipFileSystem {
public:
    std::unique_ptr<ChipFile> openRead(const std::filesystem::path& path) override {
        return openFile(path, O_RDONLY);
    }

    std::unique_ptr<ChipFile> create(const std::filesystem::path& path) override {
        return openFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    }

    bool replace(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (std::rename(from.c_str(), to.c_str()) != 0) return false;
        // The new name itself must survive a power cut too; a failure here
        // cannot undo the rename, which has already taken effect.
        syncFolder(to.parent_path());
        return true;
    }

    bool remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }

private:
    static void syncFolder(const std::filesystem::path& folder) {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }
};

}  // namespace

ChipFileSystem& platformChipFileSystem() {
    static PlatformChipFileSystem instance;
    return instance;
}
