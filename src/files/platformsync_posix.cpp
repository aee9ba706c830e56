// POSIX: fsync reaches the file's data through any descriptor of it, so the
// file is opened again by name; a folder is synced through a read-only
// descriptor of its own.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "files/platformsync.h"

namespace {

bool syncPath(const char* path, int flags) {
    int fd = -1;
    do {
        fd = ::open(path, flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

namespace platformsync {

bool syncFile(const std::filesystem::path& path) { return syncPath(path.c_str(), O_RDONLY); }

bool syncFolder(const std::filesystem::path& folder) {
    return syncPath(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
}

}  // namespace platformsync
