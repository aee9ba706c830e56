#pragma once
// The host side of a simulated line: an event pump whose rounds a test
// scripts, a log sink that keeps the lines, and hex frames written readably.
// The line itself, in simulated time, is devsim's SimulatedLine.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "link/eventpump.h"
#include "link/linklogsink.h"
#include "simulatedserialport.h"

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
