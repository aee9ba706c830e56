#pragma once
// A pseudo-terminal for the tests of a port: its slave end, /dev/pts/N, is
// the device a test locks, opens or checks. The master end stays open with
// the object, so the slave keeps its number until the test ends or hangs
// it up.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

class PseudoTerminal {
public:
    PseudoTerminal() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master >= 0 && grantpt(m_master) == 0 && unlockpt(m_master) == 0) m_pts = ptsname(m_master);
    }
    ~PseudoTerminal() { hangUp(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // The slave's path; empty when the system gave no pseudo-terminal.
    const std::string& pts() const { return m_pts; }

    // Closes the master end, as a device program ending or an adapter
    // pulled out: the slave end hangs up.
    void hangUp() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    std::string m_pts;
};
