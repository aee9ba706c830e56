/*
 * Creates a raw pseudo-terminal pair and can publish its slave end under a symlink; open() begins
 * with close() and repeats it on failure, so no half-made pair stays open.
 */
#include "ptydevice.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

PtyDevice::~PtyDevice() { close(); }

bool PtyDevice::open(const std::string& linkPath, std::string& error) {
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        // The text is built before close(), whose own system calls may overwrite errno.
        error = std::string("pseudo-terminal: ") + std::strerror(errno);
        close();
        return false;
    }
    m_slavePath = ptsname(m_master);
    m_slave = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        error = m_slavePath + ": " + std::strerror(errno);
        close();
        return false;
    }
    // Raw from the start: no echo, no line editing, no byte translated.
    termios tio{};
    tcgetattr(m_slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_slave, TCSANOW, &tio);
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        // symlink() fails on an existing name, hence the unlink first; m_linkPath is set only
        // after success.
        if (::symlink(m_slavePath.c_str(), linkPath.c_str()) != 0) {
            error = linkPath + ": " + std::strerror(errno);
            close();
            return false;
        }
        m_linkPath = linkPath;
    }
    return true;
}

void PtyDevice::close() {
    if (!m_linkPath.empty()) ::unlink(m_linkPath.c_str());
    m_linkPath.clear();
    if (m_slave >= 0) ::close(m_slave);
    if (m_master >= 0) ::close(m_master);
    // Resetting to -1 makes a repeated close(), such as the destructor's, harmless.
    m_slave = m_master = -1;
}
