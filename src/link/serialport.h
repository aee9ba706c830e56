#pragma once
// What the link needs of the serial port the device hangs on. Bytes pass
// unchanged in both directions, 0x00 included.

#include <functional>
#include <string_view>

class SerialPort {
public:
    enum class ReadResult { kByte, kNothing, kFailed };

    virtual ~SerialPort() = default;

    // True while the port is open; tested before every write and reception,
    // so a closed port is reported without touching it.
    virtual bool connected() const = 0;
    // Sends every byte of one frame; false when the port failed.
    virtual bool write(std::string_view bytes) = 0;
    // One byte: at once when one is waiting, else as soon as one arrives
    // within timeoutMs; kNothing when the wait ran out. Must block, not spin:
    // the host waits this way for seconds while the device stays silent.
    virtual ReadResult readByte(char& byte, int timeoutMs) = 0;
    // A write that has to wait for the line calls stillWanted every few
    // milliseconds (it lets the interface run) and gives up, returning false,
    // once it answers false: a cancel must not wait for a stuck line. Ports
    // whose writes never wait may ignore it.
    virtual void setWriteWait(std::function<bool()> stillWanted) { (void)stillWanted; }
};
