#pragma once
// The lines the shared device suite runs over: the device simulator in this
// process behind a port in simulated time, and the devsim program on a
// pseudo-terminal behind a real serial port (POSIX here, Qt in the Qt
// tests) in real time.

#include <memory>
#include <string>
#include <vector>

#include "devsimprocess.h"
#include "link/linkclock.h"
#include "link/serialport.h"
#include "link/steadylinkclock.h"

class DeviceLine {
public:
    virtual ~DeviceLine() = default;
    virtual SerialPort& port() = 0;
    virtual LinkClock& clock() = 0;
};

// One kind of line; make gives null (with a failed test) when the line
// cannot be set up. args are devsim's options.
struct LineMaker {
    const char* name;
    std::unique_ptr<DeviceLine> (*make)(const std::vector<std::string>& args);
    bool realTime;  // a five-second wait costs five real seconds
};

extern const LineMaker kInProcessLine;
extern const LineMaker kDevsimPtyLine;

// A line to the devsim program in real time; the kinds differ in the port
// that opens its terminal.
class DevsimLine : public DeviceLine {
public:
    explicit DevsimLine(const std::vector<std::string>& args) : m_process(args) {}
    // False, with a failed test, when devsim did not start or its terminal
    // does not open.
    bool open();
    LinkClock& clock() override { return m_clock; }

protected:
    virtual bool openPort(const std::string& path, std::string& error) = 0;

private:
    DevsimProcess m_process;
    SteadyLinkClock m_clock;
};

// make of a line kind whose line is a DevsimLine.
template <typename Line>
std::unique_ptr<DeviceLine> makeDevsimLine(const std::vector<std::string>& args) {
    auto line = std::make_unique<Line>(args);
    if (!line->open()) return nullptr;
    return line;
}
