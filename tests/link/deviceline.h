#pragma once
// The lines the shared device suite runs over: the device simulator in this
// process behind a port in simulated time, and the devsim program on a
// pseudo-terminal behind a real serial port (POSIX here, Qt in the Qt
// tests) in real time.

#include <memory>
#include <string>
#include <vector>

#include "childprocess.h"
#include "link/linkclock.h"
#include "link/serialport.h"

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

// The devsim program, started with args; slavePath() is its terminal, empty
// when it did not start.
class DevsimProcess {
public:
    explicit DevsimProcess(const std::vector<std::string>& args);
    const std::string& slavePath() const { return m_path; }

private:
    ChildProcess m_process;
    std::string m_path;
};
