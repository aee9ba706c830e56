/*
 * Lowers a serial adapter's latency and later undoes it. lower tries the driver flag through the
 * descriptor, then writes the sysfs timer if that still reads above 1 ms. m_flagSet and m_oldTimer
 * record which step took effect; restore undoes just those and clears both, so calling it again
 * does nothing.
 */
#include "system/lowlatency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <charconv>

#include "system/sysfsattribute.h"

std::optional<int> millisecondsOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // The whole text must be a number: "16" gives 16, while "16ms", "-1" or a value too big for
    // int gives nullopt.
    if (error != std::errc{} || stop != end || value < 0) return std::nullopt;
    return value;
}

void LowLatency::lower(const SerialDevice& device, int fd, const SystemRoots& roots) {
    // Must come before m_fd, m_device and m_timerFile are overwritten, since restore still needs
    // the old ones.
    restore();
    m_refusal.clear();
    m_fd = fd;
    struct stat info {};
    m_device = fd >= 0 && ::fstat(fd, &info) == 0 ? info.st_rdev : 0;
    serial_struct serial{};
    // A pseudo-terminal or a driver without the call says ENOTTY: no flag.
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &serial) == 0 && (serial.flags & ASYNC_LOW_LATENCY) == 0) {
        serial.flags |= ASYNC_LOW_LATENCY;
        m_flagSet = ::ioctl(fd, TIOCSSERIAL, &serial) == 0;
    }

    m_timerFile = portAttributePath(device, roots, "latency_timer");
    const auto before = m_timerFile.empty() ? std::nullopt : readAttribute(m_timerFile);
    m_timerMs = millisecondsOf(before);
    // Read after the flag was set, so a driver that already went to 1 ms needs no write and
    // m_oldTimer stays empty.
    if (!m_timerMs || *m_timerMs <= 1) return;
    std::string error;
    if (!writeAttribute(m_timerFile, "1", error)) {
        m_refusal = error;
        return;
    }
    m_oldTimer = before;
    // Read back, since the driver may keep another value than the one written; if unreadable, the
    // earlier value stands.
    m_timerMs = millisecondsOf(readAttribute(m_timerFile)).value_or(*m_timerMs);
}

void LowLatency::restore() {
    struct stat info {};
    if (m_flagSet && m_fd >= 0 && ::fstat(m_fd, &info) == 0 && info.st_rdev == m_device) {
        serial_struct serial{};
        // Only the flag this object set: another program's changes stay.
        if (::ioctl(m_fd, TIOCGSERIAL, &serial) == 0) {
            serial.flags &= ~ASYNC_LOW_LATENCY;
            ::ioctl(m_fd, TIOCSSERIAL, &serial);
        }
    }
    m_flagSet = false;
    m_fd = -1;
    // Needs no descriptor, so the timer is put back even when the port is already closed.
    if (m_oldTimer) {
        std::string error;
        // Nothing to tell anyone when the adapter has gone meanwhile.
        writeAttribute(m_timerFile, *m_oldTimer, error);
    }
    m_oldTimer.reset();
}
