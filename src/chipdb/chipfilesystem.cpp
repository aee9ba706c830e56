#include "chipdb/chipfilesystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

std::int64_t ChipFile::copyFrom(ChipFile& source, std::span<const Piece> pieces) {
    constexpr std::uint64_t kChunk = 1 << 20;  // bytes
    std::vector<std::uint8_t> buffer;
    std::int64_t done = 0;
    for (const Piece& piece : pieces) {
        for (std::uint64_t at = 0; at < piece.size;) {
            buffer.resize(static_cast<std::size_t>(std::min(kChunk, piece.size - at)));
            const std::ptrdiff_t got = source.readAt(piece.offset + at, buffer);
            if (got < 0 || !write(std::span(buffer).first(static_cast<std::size_t>(got)))) return -1;
            done += got;
            if (static_cast<std::size_t>(got) < buffer.size()) return done;
            at += buffer.size();
        }
    }
    return done;
}

namespace {

// Small writes gather in a buffer; a whole record (10960 bytes) goes to the
// system at once.
constexpr std::size_t kWriteBuffer = 64 << 10;     // bytes
constexpr std::size_t kDirectWrite = 4 << 10;      // bytes; larger writes skip the buffer
constexpr std::uint64_t kWritebackStep = 8 << 20;  // bytes between writeback hints

// A read-only view of a whole file, for copying pieces of it.
class Mapping {
public:
    Mapping(int fd, std::uint64_t size) : m_size(size) {
        if (size > 0) m_data = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    }
    ~Mapping() {
        if (valid()) ::munmap(m_data, m_size);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    bool valid() const { return m_data != MAP_FAILED; }
    std::uint64_t size() const { return m_size; }
    char* at(std::uint64_t offset) const { return static_cast<char*>(m_data) + offset; }

private:
    void* m_data = MAP_FAILED;
    std::uint64_t m_size;
};

class PosixFile final : public ChipFile {
public:
    explicit PosixFile(int fd) : m_fd(fd) {}
    ~PosixFile() override { close(); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    std::ptrdiff_t read(std::span<std::uint8_t> into) override {
        return readLoop(into, [this](std::uint8_t* at, std::size_t n, std::size_t) { return ::read(m_fd, at, n); });
    }

    std::ptrdiff_t readAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
        return readLoop(into, [this, offset](std::uint8_t* at, std::size_t n, std::size_t done) {
            return ::pread(m_fd, at, n, static_cast<off_t>(offset + done));
        });
    }

    std::int64_t size() override {
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) return -1;
        return static_cast<std::int64_t>(info.st_size);
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        if (bytes.size() >= kDirectWrite || m_buffer.size() + bytes.size() > kWriteBuffer) {
            if (!flush()) return false;
            if (bytes.size() >= kDirectWrite) return writeAll(bytes);
        }
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        return true;
    }

    // The pieces go from the source's pages straight into this file, many
    // per call (writev), without passing through a buffer of our own:
    // rewriting a database of hundreds of megabytes costs little more than
    // copying it. Should the source shrink meanwhile, the kernel's copy
    // stops with a short count instead of a fault in this process.
    std::int64_t copyFrom(ChipFile& source, std::span<const Piece> pieces) override {
        auto* const from = dynamic_cast<PosixFile*>(&source);
        const std::int64_t sourceSize = from ? from->size() : -1;
        if (sourceSize <= 0) return ChipFile::copyFrom(source, pieces);
        const Mapping mapping(from->m_fd, static_cast<std::uint64_t>(sourceSize));
        if (!mapping.valid()) return ChipFile::copyFrom(source, pieces);
        if (!flush()) return -1;

        std::vector<iovec> vector;
        vector.reserve(pieces.size());
        for (const Piece& piece : pieces) {
            const std::uint64_t end = std::min(piece.offset + piece.size, mapping.size());
            for (std::uint64_t at = piece.offset; at < end; at += kWritebackStep)
                vector.push_back({mapping.at(at), std::min(kWritebackStep, end - at)});
            if (end < piece.offset + piece.size) break;  // the source ends here
        }
        return writeVector(vector);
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
    // Reads until full, at the end of the file, or on a failure.
    template <class ReadSome>
    static std::ptrdiff_t readLoop(std::span<std::uint8_t> into, ReadSome readSome) {
        std::size_t done = 0;
        while (done < into.size()) {
            const ssize_t n = readSome(into.data() + done, into.size() - done, done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return static_cast<std::ptrdiff_t>(done);
    }

    bool writeAll(std::span<const std::uint8_t> bytes) {
        std::vector<iovec> one{{const_cast<std::uint8_t*>(bytes.data()), bytes.size()}};
        return writeVector(one) == static_cast<std::int64_t>(bytes.size());
    }

    // Writes every piece; returns the bytes written, or -1.
    std::int64_t writeVector(std::vector<iovec>& pieces) {
        std::int64_t done = 0;
        std::size_t first = 0;
        while (first < pieces.size()) {
            // About one writeback step per call, so that the disk writes one
            // step while the next is being copied.
            std::size_t count = 0;
            for (std::uint64_t bytes = 0; first + count < pieces.size() && count < IOV_MAX && bytes < kWritebackStep;)
                bytes += pieces[first + count++].iov_len;
            const ssize_t n = ::writev(m_fd, pieces.data() + first, static_cast<int>(count));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += n;
            m_written += static_cast<std::uint64_t>(n);
            startWriteback();
            auto left = static_cast<std::size_t>(n);
            while (first < pieces.size() && left >= pieces[first].iov_len) left -= pieces[first++].iov_len;
            if (left > 0) {
                pieces[first].iov_base = static_cast<char*>(pieces[first].iov_base) + left;
                pieces[first].iov_len -= left;
            }
        }
        return done;
    }

    // Lets the disk take the bytes written so far while the rest is still
    // being produced, so that sync() waits only for the tail. Only a hint:
    // errors surface in sync().
    void startWriteback() {
        if (m_written - m_writebackFrom < kWritebackStep) return;
#ifdef __linux__
        ::sync_file_range(m_fd, static_cast<off_t>(m_writebackFrom), static_cast<off_t>(m_written - m_writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
#endif
        m_writebackFrom = m_written;
    }

    int m_fd;
    std::vector<std::uint8_t> m_buffer;
    // Bytes handed to the system, and where the next writeback hint starts.
    std::uint64_t m_written = 0;
    std::uint64_t m_writebackFrom = 0;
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
        // Releasing the blocks of a large replaced file takes the file
        // system a while (about 0.1 s per 200 MB on ext4), and the rename
        // would wait for it. Holding the old file open moves that work to
        // the last close, which a helper thread does; the new content is in
        // place and on disk either way.
        const int old = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            if (old >= 0) ::close(old);
            return false;
        }
        releaseLater(old);
        // The new name itself must survive a power cut too; a failure here
        // cannot undo the rename, which has already taken effect.
        syncFolder(to.parent_path());
        return true;
    }

    bool remove(const std::filesystem::path& path) override { return ::unlink(path.c_str()) == 0; }

private:
    static void releaseLater(int fd) {
        if (fd < 0) return;
        try {
            std::thread([fd] { ::close(fd); }).detach();
        } catch (const std::system_error&) {
            ::close(fd);
        }
    }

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
