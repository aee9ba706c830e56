/*
 * Drives a terminal device as a raw 19200 baud line. Reads fetch whatever has arrived into a
 * pending buffer and hand it out byte by byte, while writes go straight to the descriptor. The
 * descriptor is -1 while closed, and open must succeed before reading or writing.
 */
#include "posixserialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PosixSerialPort::~PosixSerialPort() { close(); }

bool PosixSerialPort::open(const std::string& path, std::string& error) {
    // Reopening must not leak the earlier descriptor, and a failed open leaves the port closed.
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        error = path + ": not a terminal";
        ::close(fd);
        return false;
    }
    // Raw mode stops echo, line editing and translation, so that binary frame bytes pass
    // unchanged.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // With software flow control on, data bytes 0x11 and 0x13 would be taken as start and stop
    // signals.
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tcsetattr(fd, TCSANOW, &tio);
    // DTR off, RTS on; a pseudo-terminal has no modem lines and refuses,
    // which does not matter there.
    int dtr = TIOCM_DTR;
    int rts = TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &dtr);
    ioctl(fd, TIOCMBIS, &rts);
    m_fd = fd;
    // Bytes left from an earlier line must not be read as answers from this one.
    m_pending.clear();
    m_pendingPos = 0;
    return true;
}

void PosixSerialPort::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool PosixSerialPort::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

SerialPort::ReadResult PosixSerialPort::readByte(char& byte, int timeoutMs) {
    // Buffered bytes are served without polling; the timeout counts only when the buffer is used
    // up, and starts afresh after a signal.
    if (m_pendingPos >= m_pending.size()) {
        pollfd pfd{m_fd, POLLIN, 0};
        int ready = 0;
        do ready = ::poll(&pfd, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        if (ready < 0) return ReadResult::kFailed;
        if (ready == 0) return ReadResult::kNothing;
        char buffer[512];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // The other end went away (a pseudo-terminal whose master closed).
        if (n <= 0) return ReadResult::kFailed;
        m_pending.assign(buffer, static_cast<std::size_t>(n));
        m_pendingPos = 0;
    }
    byte = m_pending[m_pendingPos++];
    return ReadResult::kByte;
}
