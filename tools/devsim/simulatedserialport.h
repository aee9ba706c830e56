#pragma once
// The simulated device behind a serial port in simulated time, for tests and
// benchmarks that run the host's link in the same process. Bytes handed to
// deliver() become readable at their due time, and a read that finds nothing
// moves the clock on by its whole time-out, so a five-second silent wait
// takes no real time. Every write reaches the device (when one is started)
// at once, and its answers arrive after the delays it gives them.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devicesimulator.h"
#include "link/linkclock.h"
#include "link/serialport.h"

// Milliseconds that move only when the simulated line lets time pass.
class SimulatedClock : public LinkClock {
public:
    std::int64_t nowMs() override { return m_now; }
    void advanceTo(std::int64_t ms) {
        if (ms > m_now) m_now = ms;
    }

private:
    std::int64_t m_now = 1000;
};

// The line alone: what is written is kept (and handed to onWrite), what is
// delivered is read back in simulated time. Tests that script the device's
// answers frame by frame use it as it is.
class SimulatedLine : public SerialPort {
public:
    explicit SimulatedLine(SimulatedClock& clock) : m_clock(clock) {}

    bool connected() const override { return m_connected; }
    bool write(std::string_view bytes) override;
    ReadResult readByte(char& byte, int timeoutMs) override;

    // The bytes arrive delayMs after the later of now and the last byte
    // queued, one every byteMs.
    void deliver(std::string_view bytes, std::int64_t delayMs = 0, std::int64_t byteMs = 0);
    std::size_t pending() const { return m_incoming.size(); }
    void setConnected(bool connected) { m_connected = connected; }
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }
    // Writes take a moment to leave, as on a line at its own pace: each one
    // asks the host's write wait whether it is still wanted, and a write
    // no longer wanted is given up (false), as a real port does.
    void setWritesWait(bool wait) { m_writesWait = wait; }
    void setWriteWait(std::function<bool()> stillWanted) override { m_stillWanted = std::move(stillWanted); }

    // Every write, in order.
    std::vector<std::string> writes;
    std::function<void(std::string_view)> onWrite;

private:
    struct Timed {
        std::int64_t at;
        char byte;
    };
    SimulatedClock& m_clock;
    std::deque<Timed> m_incoming;
    bool m_connected = true;
    bool m_failReads = false;
    bool m_failWrites = false;
    bool m_writesWait = false;
    std::function<bool()> m_stillWanted;
};

// The line with the simulated device on its far end.
class SimulatedSerialPort : public SimulatedLine {
public:
    explicit SimulatedSerialPort(SimulatedClock& clock) : SimulatedLine(clock) {}

    // A fresh device with devsim's options answers from now on; false, with
    // error, when its memory file cannot be read.
    bool startDevice(const DevSimOptions& options, std::string& error);
    // No device any more: only onWrite sees the writes.
    void stopDevice() { m_device.reset(); }
    // The device hears every frame but answers none.
    void setSilent(bool silent) { m_silent = silent; }
    DeviceSimulator* device() { return m_device.get(); }

    bool write(std::string_view bytes) override;

private:
    std::unique_ptr<DeviceSimulator> m_device;
    bool m_silent = false;
};
