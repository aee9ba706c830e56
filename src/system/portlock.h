#pragma once
// One owner for a serial device, whatever name leads to it. The program
// names its port "COM1".."COM10" or takes a path, and one terminal has many
// paths: a symbolic link to /dev/pts/N, /dev/ttyUSB0 and its links under
// /dev/serial/by-id and by-path. A lock on a name (Qt SerialPort's lock
// file) lets two of them open the device together, and so does the
// terminal's exclusive mode (TIOCEXCL) for root; frames of two programs
// interleaving on one line then look like a failing chip.
//
// The lock is a POSIX record lock (fcntl F_SETLK, write, whole file) on a
// descriptor of the device itself:
// - it belongs to the inode, so every path that resolves to the device
//   meets it, root's included: the kernel grants it to one process only;
// - the kernel drops it when the process closes the device or ends, even
//   when killed, so no stale lock outlives its owner;
// - a refused asker learns the holder's process id from F_GETLK, or, when
//   the holder's exclusive mode refuses even the open (EBUSY, any user
//   but root), from the kernel's table of locks in /proc/locks;
// - it needs no shared folder that every user can write.
// Open file description locks (F_OFD_SETLK) would not tell the holder's id,
// and a lock file named after the device number needs such a folder.
//
// Limits: a record lock belongs to the process, so it does not keep out a
// second descriptor of the same process, and closing any descriptor of the
// device in the process drops it. PortLock therefore keeps a table of the
// devices this process holds and refuses a second owner here as well; the
// rest of the process must not open the device behind its back. A second
// device node made for the same device elsewhere (mknod) is another inode
// and is not covered.
//
// No Qt here: DevicePort takes the lock before Qt SerialPort touches the
// device, so that a refused asker never sets the holder's line, flushes its
// queues or clears its exclusive mode on the way out.

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

#include "files/recordlock.h"

// Who keeps a device from being opened.
struct PortHolder : LockOwner {
    // The device the asked path leads to, e.g. "/dev/pts/3".
    std::string device;

    PortHolder() = default;
    PortHolder(std::string devicePath, pid_t ownerPid, std::string ownerProgram)
        : LockOwner{ownerPid, std::move(ownerProgram)}, device(std::move(devicePath)) {}
};

class PortLock {
public:
    enum class Status {
        kTaken,   // the device is this object's until release()
        kBusy,    // another owner has it: holder() names it
        kFailed,  // no device to lock: error() says why
    };

    PortLock() = default;
    ~PortLock() { release(); }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // Opens path for reading and writing (no controlling terminal, no wait
    // for the carrier) and takes the lock of the device behind it. Sets
    // nothing on the line: the device's own open is all it does there. A
    // held lock is released first.
    Status acquire(const std::string& path);
    // Lets the device go and closes the descriptor; harmless when nothing is
    // held.
    void release();

    bool held() const { return m_fd >= 0; }
    // The asked path resolved, after acquire (also when busy).
    const std::string& device() const { return m_device; }
    // After kBusy.
    const PortHolder& holder() const { return m_holder; }
    // After kFailed: the system's reason, without the path.
    const std::string& error() const { return m_error; }

    // The process that holds the lock of the device at path, from the
    // kernel's lock table; nullopt when nobody does or the table is not
    // readable. For an open that failed before a lock could be asked for.
    static std::optional<PortHolder> holderOf(const std::string& path);


private:
    // holderOf with the table of held devices already locked.
    static std::optional<PortHolder> holderLocked(const std::string& path);

    int m_fd = -1;
    // The device's file system and inode, the key of the held table.
    std::pair<dev_t, ino_t> m_key{};
    std::string m_device;
    PortHolder m_holder;
    std::string m_error;
};
