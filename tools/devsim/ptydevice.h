#pragma once
// The simulated device's end of a pseudo-terminal: the host opens the
// slave side as its serial port.

#include <string>

class PtyDevice {
public:
    PtyDevice() = default;
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // Creates the pair and, when linkPath is given, a symlink to the slave.
    bool open(const std::string& linkPath, std::string& error);
    void close();

    const std::string& slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

private:
    int m_master = -1;
    // Held open so that the master does not see a hang-up each time the
    // host closes its port; the device stays reachable between sessions.
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_linkPath;
};
