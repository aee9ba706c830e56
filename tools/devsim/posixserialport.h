#pragma once
// The link's serial port on a POSIX terminal device (a real serial port or
// a pseudo-terminal) through termios: 19200 baud, 8N1, raw, no flow control.
// For tests, tools and benchmarks; the program itself uses the Qt port.

#include <string>

#include "link/serialport.h"

class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // False with error when the device cannot be opened or set up.
    bool open(const std::string& path, std::string& error);
    void close();

    bool connected() const override { return m_fd >= 0; }
    bool write(std::string_view bytes) override;
    ReadResult readByte(char& byte, int timeoutMs) override;

private:
    int m_fd = -1;
    // Bytes taken from the device in one read but not yet handed out.
    std::string m_pending;
    std::size_t m_pendingPos = 0;
};
