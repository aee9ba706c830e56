#pragma once
// A serial line in simulated time: bytes handed to deliver() become
// readable at their due time, and a read that finds nothing moves the clock
// on by its whole time-out, so a five-second silent wait takes no real time.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/eventpump.h"
#include "link/linkclock.h"
#include "link/linklogsink.h"
#include "link/serialport.h"

class FakeClock : public LinkClock {
public:
    std::int64_t nowMs() override { return m_now; }
    void advanceTo(std::int64_t ms) {
        if (ms > m_now) m_now = ms;
    }

private:
    std::int64_t m_now = 1000;
};

class FakeLinePort : public SerialPort {
public:
    explicit FakeLinePort(FakeClock& clock) : m_clock(clock) {}

    bool connected() const override { return m_connected; }
    bool write(std::string_view bytes) override {
        if (m_failWrites) return false;
        writes.emplace_back(bytes);
        if (onWrite) onWrite(bytes);
        return true;
    }
    ReadResult readByte(char& byte, int timeoutMs) override {
        if (m_failReads) return ReadResult::kFailed;
        const std::int64_t limit = m_clock.nowMs() + timeoutMs;
        if (!m_incoming.empty() && m_incoming.front().at <= limit) {
            m_clock.advanceTo(m_incoming.front().at);
            byte = m_incoming.front().byte;
            m_incoming.pop_front();
            return ReadResult::kByte;
        }
        m_clock.advanceTo(limit);
        return ReadResult::kNothing;
    }

    // The bytes arrive delayMs after the later of now and the last byte
    // queued, one every byteMs.
    void deliver(std::string_view bytes, std::int64_t delayMs = 0, std::int64_t byteMs = 0) {
        std::int64_t at = m_clock.nowMs();
        if (!m_incoming.empty() && m_incoming.back().at > at) at = m_incoming.back().at;
        at += delayMs;
        for (const char c : bytes) {
            m_incoming.push_back({at, c});
            at += byteMs;
        }
    }
    std::size_t pending() const { return m_incoming.size(); }
    void setConnected(bool connected) { m_connected = connected; }
    void setFailReads(bool fail) { m_failReads = fail; }
    void setFailWrites(bool fail) { m_failWrites = fail; }

    std::vector<std::string> writes;
    std::function<void(std::string_view)> onWrite;

private:
    struct Timed {
        std::int64_t at;
        char byte;
    };
    FakeClock& m_clock;
    std::deque<Timed> m_incoming;
    bool m_connected = true;
    bool m_failReads = false;
    bool m_failWrites = false;
};

class FakePump : public EventPump {
public:
    void processEvents() override {
        ++calls;
        if (onPump) onPump(calls);
    }
    // A wait for a button: what the operator does, else one more round.
    void waitForEvents() override {
        ++waits;
        if (onWait) onWait();
        else processEvents();
    }
    int calls = 0;
    int waits = 0;
    std::function<void(int)> onPump;
    std::function<void()> onWait;
};

class FakeLogSink : public LinkLogSink {
public:
    void addLine(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
};

// Hex text to raw bytes, for writing expected frames readably.
inline std::string hexBytes(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (hex[i] == ' ') {
            --i;
            continue;
        }
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}
