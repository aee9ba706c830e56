#include "files/recordlock.h"

#include <fcntl.h>

#include <cerrno>
#include <fstream>

namespace {
flock wholeFile(short type) {
    flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // 0: the whole file, however long
    return lock;
}
}  // namespace

std::string LockOwner::describe() const {
    if (pid <= 0) return "another program";
    return "process " + std::to_string(pid) + (program.empty() ? std::string() : " (" + program + ")");
}

std::string programOf(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

RecordLockStatus lockWholeFile(int fd, LockOwner& owner, int& error) {
    owner = {};
    // The owner may let go between the refusal and the question who it is;
    // then ask again rather than report nobody.
    for (int attempt = 0; attempt < 3; ++attempt) {
        flock lock = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_SETLK, &lock) == 0) return RecordLockStatus::kTaken;
        error = errno;
        if (error != EACCES && error != EAGAIN) return RecordLockStatus::kFailed;
        flock probe = wholeFile(F_WRLCK);
        if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
            owner = {probe.l_pid, probe.l_pid > 0 ? programOf(probe.l_pid) : std::string()};
            return RecordLockStatus::kBusy;
        }
    }
    return RecordLockStatus::kBusy;
}
