#pragma once
// An adapter's latency, lowered while the program has the port. The FTDI
// family holds what it receives from the device until its buffer fills
// (62 bytes) or its latency timer runs out, 16 ms by default. The device's
// answers are a few bytes each, so every exchange waits for the timer, and
// a job of some hundreds of exchanges loses seconds; at 1 ms the wait is
// gone.
//
// Two ways down, tried in this order:
// - the serial driver's low-latency flag (ASYNC_LOW_LATENCY through
//   TIOCSSERIAL), which any user who may open the port may set and which
//   the FTDI driver turns into a 1 ms timer;
// - the adapter's latency_timer in sysfs, writable by root or where a udev
//   rule allows it, for a driver that ignores the flag.
// Whatever was changed is put back when the port closes, so another
// program finds the adapter as it was.
//
// Standard C++ only; sysfs is read under the SystemRoots given.

#include <sys/types.h>

#include <optional>
#include <string>

#include "system/serialdevices.h"
#include "system/systemroots.h"

class LowLatency {
public:
    LowLatency() = default;
    // Puts back what is still changed, as restore.
    ~LowLatency() { restore(); }
    LowLatency(const LowLatency&) = delete;
    LowLatency& operator=(const LowLatency&) = delete;

    // Lowers the latency of device, open as fd (-1: the sysfs timer only).
    // Harmless on a device with neither (a pseudo-terminal): nothing
    // changes. A change held from an earlier lower is put back first.
    void lower(const SerialDevice& device, int fd, const SystemRoots& roots = SystemRoots());
    // Puts back what lower changed: the flag through the same descriptor,
    // so call it before the port is closed; the timer's old value.
    void restore();

    // The adapter's timer in milliseconds after lower, as sysfs shows it;
    // nullopt when the device has none.
    std::optional<int> timerMs() const { return m_timerMs; }
    // Why the timer is still above 1 ms after lower (the system's reason
    // for the refused write); empty otherwise.
    const std::string& refusal() const { return m_refusal; }

private:
    int m_fd = -1;
    // The device m_fd was open on: a descriptor closed behind this object's
    // back may have been reused for another file by the time of restore.
    dev_t m_device = 0;
    // lower set the low-latency flag, which was clear.
    bool m_flagSet = false;
    std::string m_timerFile;
    // The timer's text before lower, when lower wrote it.
    std::optional<std::string> m_oldTimer;
    std::optional<int> m_timerMs;
    std::string m_refusal;
};

// A sysfs value in milliseconds; nullopt when it is no number.
std::optional<int> millisecondsOf(const std::optional<std::string>& text);
