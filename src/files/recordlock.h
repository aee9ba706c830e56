#pragma once
// One owner for a file that several processes could write: a POSIX record
// lock (fcntl F_SETLK, write, whole file) on a descriptor of the file. The
// kernel keeps it per file, not per name, so every path that leads to the
// file meets it, and drops it when the owner closes the file or ends, even
// when killed, so no stale lock outlives its owner. A refused asker learns
// the owner's process id (F_GETLK).
//
// The lock belongs to the process: it does not keep out a second
// descriptor of the same process, and closing any descriptor of the file in
// the process drops it. Whoever takes it keeps every other descriptor of
// that file out of the process.

#include <sys/types.h>

#include <string>

// Who holds a lock.
struct LockOwner {
    // 0 when the system did not tell.
    pid_t pid = 0;
    // The owner's /proc/PID/comm (at most 15 characters); empty when
    // unreadable.
    std::string program;

    // "process 1234 (brisel18-cli)", "process 1234" or "another program".
    std::string describe() const;
};

// /proc/PID/comm without its line end; empty when unreadable.
std::string programOf(pid_t pid);

enum class RecordLockStatus {
    kTaken,   // the file is this process's until the descriptor closes
    kBusy,    // another process holds it: owner names it
    kFailed,  // the lock could not be asked for: error is errno
};

// Takes the write lock on the whole file of fd without waiting.
RecordLockStatus lockWholeFile(int fd, LockOwner& owner, int& error);
