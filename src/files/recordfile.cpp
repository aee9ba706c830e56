#include "files/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "files/linktarget.h"
#include "files/platformsync.h"
#include "files/recordlock.h"

namespace {
using FileKey = std::pair<dev_t, ino_t>;

// The record files this process has open. The kernel's record lock does
// not keep this process out, and a second descriptor of a locked file,
// once closed, would drop the lock: so a file in this table is not opened
// again here at all.
struct OpenRecordFiles {
    std::mutex mutex;
    std::set<FileKey> keys;
};

OpenRecordFiles& openRecordFiles() {
    static OpenRecordFiles files;
    return files;
}

std::string systemError(int error) { return std::strerror(error); }

bool unreadable(std::string& error) {
    error = "cannot be read";
    return false;
}

// Writes all of text to fd (opened for appending); false with errno set.
bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = ::write(fd, text.data(), text.size());
        if (done < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A short write is a full disk that took part of the text; the
        // next write tells why the rest does not go.
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

bool cutBack(int fd, off_t size) { return ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0; }

// Appends the fragment as a line of its own to the side file, synced.
bool keepFragment(const std::filesystem::path& side, std::string_view fragment, int& error) {
    const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat info{};
    const bool fresh = ::fstat(fd, &info) == 0 && info.st_size == 0;
    const bool kept = writeAll(fd, std::string(fragment) + "\n") && ::fsync(fd) == 0;
    if (!kept) error = errno;
    ::close(fd);
    if (kept && fresh) platformsync::syncFolder(side.parent_path());
    return kept;
}
}  // namespace

std::filesystem::path tornLinesPath(const std::filesystem::path& path) {
    std::filesystem::path side = path;
    side += ".torn";
    return side;
}

RecordFile::RecordFile(int fd, std::filesystem::path path, FileKey key)
    : m_fd(fd), m_path(std::move(path)), m_key(key) {}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_path(std::move(other.m_path)),
      m_key(other.m_key),
      m_fragment(std::move(other.m_fragment)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_key = other.m_key;
        m_fragment = std::move(other.m_fragment);
    }
    return *this;
}

RecordFile::~RecordFile() { close(); }

void RecordFile::close() {
    if (m_fd < 0) return;
    OpenRecordFiles& files = openRecordFiles();
    const std::lock_guard guard(files.mutex);
    ::close(m_fd);
    m_fd = -1;
    files.keys.erase(m_key);
}

std::optional<RecordFile> RecordFile::open(const std::filesystem::path& path, std::string& error,
                                          std::string_view header) {
    std::optional<RecordFile> file = openLocked(linkTarget(path), error);
    if (!file) return std::nullopt;
    // A file just made must keep its name through a power cut as well as
    // its first record.
    if (file->size() == 0 && !platformsync::syncFolder(file->m_path.parent_path())) {
        error = "cannot be made durable on the disk";
        return std::nullopt;
    }
    if (!file->mendTornLine(error)) return std::nullopt;
    if (!header.empty() && file->size() == 0 && !file->append(std::string(header) + "\r\n", error)) return std::nullopt;
    return file;
}

std::optional<RecordFile> RecordFile::openLocked(const std::filesystem::path& target, std::string& error) {
    OpenRecordFiles& files = openRecordFiles();
    const std::lock_guard guard(files.mutex);
    struct stat info{};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = S_ISDIR(info.st_mode) ? "is a folder" : "is no regular file";
            return std::nullopt;
        }
        if (files.keys.count({info.st_dev, info.st_ino}) != 0) {
            error = "is in use by this process already";
            return std::nullopt;
        }
    }
    const int fd = ::open(target.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        error = "cannot be opened: " + systemError(errno);
        return std::nullopt;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "is no regular file";
        ::close(fd);
        return std::nullopt;
    }
    LockOwner owner;
    int lockError = 0;
    switch (lockWholeFile(fd, owner, lockError)) {
        case RecordLockStatus::kTaken: break;
        case RecordLockStatus::kBusy:
            error = "is in use by " + owner.describe();
            ::close(fd);
            return std::nullopt;
        case RecordLockStatus::kFailed:
            error = "cannot be locked: " + systemError(lockError);
            ::close(fd);
            return std::nullopt;
    }
    const FileKey key{info.st_dev, info.st_ino};
    files.keys.insert(key);
    return RecordFile(fd, target, key);
}

std::int64_t RecordFile::size() const {
    struct stat info{};
    if (m_fd < 0 || ::fstat(m_fd, &info) != 0) return -1;
    return info.st_size;
}

bool RecordFile::mendTornLine(std::string& error) {
    const std::int64_t end = size();
    if (end < 0) return unreadable(error);
    // Just past the last line end (0 when there is none), looked for
    // backwards a piece at a time: a torn line is short, the file before it
    // may be long.
    constexpr std::int64_t kPiece = 4096;
    std::int64_t cut = -1;
    std::vector<char> piece(kPiece);
    for (std::int64_t at = end; at > 0 && cut < 0;) {
        const std::int64_t from = at > kPiece ? at - kPiece : 0;
        if (::pread(m_fd, piece.data(), static_cast<std::size_t>(at - from), from) != at - from)
            return unreadable(error);
        for (std::int64_t i = at - from - 1; i >= 0 && cut < 0; --i)
            if (piece[static_cast<std::size_t>(i)] == '\n') cut = from + i + 1;
        at = from;
    }
    if (cut < 0) cut = 0;
    if (cut == end) return true;
    m_fragment.resize(static_cast<std::size_t>(end - cut));
    if (::pread(m_fd, m_fragment.data(), m_fragment.size(), cut) != static_cast<ssize_t>(m_fragment.size()))
        return unreadable(error);
    int sideError = 0;
    if (!keepFragment(tornLinesPath(m_path), m_fragment, sideError)) {
        error = "ends in a torn line that cannot be set aside in " + tornLinesPath(m_path).string() + ": " +
                systemError(sideError);
        return false;
    }
    if (!cutBack(m_fd, cut)) {
        error = "ends in a torn line that cannot be cut off: " + systemError(errno);
        return false;
    }
    return true;
}

std::optional<std::string> RecordFile::readAll() const { return readStart(UINT64_MAX); }

std::optional<std::string> RecordFile::readStart(std::uint64_t bytes) const {
    const std::int64_t end = size();
    if (end < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(std::min(bytes, static_cast<std::uint64_t>(end))), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t got = ::pread(m_fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return std::nullopt;
        done += static_cast<std::size_t>(got);
    }
    return text;
}

bool RecordFile::reserve(std::uint64_t bytes, std::string& error) {
    const std::int64_t end = size();
    if (end < 0) return unreadable(error);
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, end, static_cast<off_t>(bytes)) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        error = "has no room on the disk for the next record: " + systemError(errno);
        return false;
    }
    const bool written = writeAll(m_fd, std::string(bytes, '\0')) && ::fsync(m_fd) == 0;
    const int writeError = errno;
    if (!cutBack(m_fd, end)) {
        error = "cannot be cut back after a test of its room: " + systemError(errno);
        return false;
    }
    if (!written) error = "has no room on the disk for the next record: " + systemError(writeError);
    return written;
}

bool RecordFile::append(std::string_view text, std::string& error) {
    const std::int64_t end = size();
    if (end < 0) return unreadable(error);
    if (writeAll(m_fd, text) && ::fsync(m_fd) == 0) return true;
    error = "cannot be written: " + systemError(errno);
    // Half a record would be glued to the next one.
    cutBack(m_fd, end);
    return false;
}
