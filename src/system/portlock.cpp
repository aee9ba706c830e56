#include "system/portlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

namespace {
using DeviceKey = std::pair<dev_t, ino_t>;

// The devices the PortLocks of this process hold. The kernel's record lock
// does not keep out this process, so this table does. A descriptor opened
// here of a device the table holds cannot be closed at once: that would
// drop the holder's lock. It is parked beside the device and closed with
// the holder's.
struct HeldDevices {
    std::mutex mutex;
    std::map<DeviceKey, std::vector<int>> parked;  // every held device, with its parked descriptors
};

HeldDevices& heldDevices() {
    static HeldDevices devices;
    return devices;
}

std::string resolved(const std::string& path) {
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

PortHolder ownHolder(const std::string& device) {
    const pid_t self = ::getpid();
    return {device, self, programOf(self)};
}

// One line of /proc/locks, e.g.
//   "1: POSIX  ADVISORY  WRITE 4711 00:1b:3 0 EOF"
// (kind, mode, access, holder, major:minor of the file system in hex and
// the inode in decimal, range). A process waiting for a lock is listed as
// "1: -> POSIX ..." and holds nothing. Any kind names a holder: a terminal
// program that flocks the device owns it as much as a record lock does.
std::optional<pid_t> holderInLine(const std::string& line, DeviceKey key) {
    std::istringstream in(line);
    std::string number, kind, mode, access, where;
    long pid = 0;
    if (!(in >> number >> kind) || kind == "->") return std::nullopt;
    if (!(in >> mode >> access >> pid >> where)) return std::nullopt;
    unsigned fsMajor = 0, fsMinor = 0;
    unsigned long long inode = 0;
    char colon1 = 0, colon2 = 0;
    std::istringstream at(where);
    if (!(at >> std::hex >> fsMajor >> colon1 >> fsMinor >> colon2 >> std::dec >> inode) || colon1 != ':' ||
        colon2 != ':')
        return std::nullopt;
    // An open file description lock shows -1: it names no process.
    if (pid <= 0 || fsMajor != major(key.first) || fsMinor != minor(key.first) || inode != key.second)
        return std::nullopt;
    return static_cast<pid_t>(pid);
}
}  // namespace

PortLock::Status PortLock::acquire(const std::string& path) {
    release();
    m_holder = {};
    m_error.clear();
    m_device = resolved(path);

    HeldDevices& held = heldDevices();
    const std::lock_guard guard(held.mutex);
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        // The holder keeps the terminal exclusive (TIOCEXCL): only root may
        // open it then, so the lock cannot even be asked for.
        if (error == EBUSY) {
            m_holder = holderLocked(path).value_or(PortHolder{});
            m_holder.device = m_device;
            return Status::kBusy;
        }
        m_error = std::strerror(error);
        return Status::kFailed;
    }
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        return Status::kFailed;
    }
    const DeviceKey key{info.st_dev, info.st_ino};
    if (const auto it = held.parked.find(key); it != held.parked.end()) {
        it->second.push_back(fd);
        m_holder = ownHolder(m_device);
        return Status::kBusy;
    }

    LockOwner owner;
    int error = 0;
    switch (lockWholeFile(fd, owner, error)) {
        case RecordLockStatus::kTaken:
            held.parked.emplace(key, std::vector<int>{});
            m_fd = fd;
            m_key = key;
            return Status::kTaken;
        case RecordLockStatus::kBusy:
            m_holder = {m_device, owner.pid, owner.program};
            ::close(fd);
            return Status::kBusy;
        case RecordLockStatus::kFailed: break;
    }
    m_error = std::string("cannot lock: ") + std::strerror(error);
    ::close(fd);
    return Status::kFailed;
}

void PortLock::release() {
    if (m_fd < 0) return;
    HeldDevices& held = heldDevices();
    const std::lock_guard guard(held.mutex);
    if (const auto it = held.parked.find(m_key); it != held.parked.end()) {
        for (const int fd : it->second) ::close(fd);
        held.parked.erase(it);
    }
    // Closing is enough to drop a record lock; the descriptor goes with it.
    ::close(m_fd);
    m_fd = -1;
}

std::optional<PortHolder> PortLock::holderOf(const std::string& path) {
    const std::lock_guard guard(heldDevices().mutex);
    return holderLocked(path);
}

std::optional<PortHolder> PortLock::holderLocked(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    const DeviceKey key{info.st_dev, info.st_ino};
    if (heldDevices().parked.count(key) != 0) return ownHolder(resolved(path));
    std::ifstream table("/proc/locks");
    for (std::string line; std::getline(table, line);)
        if (const auto pid = holderInLine(line, key)) return PortHolder{resolved(path), *pid, programOf(*pid)};
    return std::nullopt;
}
