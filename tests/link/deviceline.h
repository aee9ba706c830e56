#pragma once
// The two lines the shared device suite runs over: the device simulator in
// this process behind a port in simulated time, and the devsim program on a
// pseudo-terminal behind the POSIX serial port in real time.

#include <memory>
#include <string>
#include <vector>

#include "link/linkclock.h"
#include "link/serialport.h"

class DeviceLine {
public:
    virtual ~DeviceLine() = default;
    virtual SerialPort& port() = 0;
    virtual LinkClock& clock() = 0;
};

enum class LineKind { kInProcess, kPty };

// args are devsim's options; null (with a failed test) when the line cannot
// be set up.
std::unique_ptr<DeviceLine> makeDeviceLine(LineKind kind, const std::vector<std::string>& args);
