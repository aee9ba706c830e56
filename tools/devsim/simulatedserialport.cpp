/*
 * Plays a serial line in simulated time: deliver() queues bytes with due times, and readByte()
 * advances the shared clock to the next byte or the time-out, while device replies to a write join
 * the same queue.
 */
#include "simulatedserialport.h"

bool SimulatedLine::write(std::string_view bytes) {
    if (m_failWrites) return false;
    if (m_writesWait && m_stillWanted && !m_stillWanted()) return false;
    writes.emplace_back(bytes);
    if (onWrite) onWrite(bytes);
    return true;
}

SerialPort::ReadResult SimulatedLine::readByte(char& byte, int timeoutMs) {
    if (m_failReads) return ReadResult::kFailed;
    const std::int64_t limit = m_clock.nowMs() + timeoutMs;
    // The limit is inclusive: at 1000 with a time-out of 50, a byte due at 1050 is read, one due
    // at 1051 stays queued.
    if (!m_incoming.empty() && m_incoming.front().at <= limit) {
        m_clock.advanceTo(m_incoming.front().at);
        byte = m_incoming.front().byte;
        m_incoming.pop_front();
        return ReadResult::kByte;
    }
    m_clock.advanceTo(limit);
    return ReadResult::kNothing;
}

void SimulatedLine::deliver(std::string_view bytes, std::int64_t delayMs, std::int64_t byteMs) {
    std::int64_t at = m_clock.nowMs();
    // Starting after the last queued byte keeps due times in order, since readByte() looks only at
    // the front.
    if (!m_incoming.empty() && m_incoming.back().at > at) at = m_incoming.back().at;
    at += delayMs;
    for (const char c : bytes) {
        m_incoming.push_back({at, c});
        at += byteMs;
    }
}

bool SimulatedSerialPort::startDevice(const DevSimOptions& options, std::string& error) {
    m_device = std::make_unique<DeviceSimulator>(options);
    return m_device->loadMemory(error);
}

bool SimulatedSerialPort::write(std::string_view bytes) {
    if (!SimulatedLine::write(bytes)) return false;
    if (!m_device || m_silent) return true;
    // Delays round up to whole milliseconds: 1 µs and 1000 µs both give 1, 1001 gives 2.
    for (const DeviceReply& reply : m_device->receive(bytes)) {
        // The device going away looks to the host like a port that fails,
        // as a pseudo-terminal does when its master closes.
        if (reply.closeLine) setFailReads(true);
        else deliver(reply.bytes, (reply.delayUs + 999) / 1000);
    }
    return true;
}
