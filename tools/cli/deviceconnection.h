#pragma once
// The programmer device of one run: the program's serial port, opened as
// "COM1".."COM10" through the window's port map or directly on a device
// path, and the link over it.

#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>

#include "exitcode.h"
#include "link/devicelink.h"
#include "link/linkflags.h"
#include "link/steadylinkclock.h"
#include "qt/deviceport.h"

class EventPump;

class DeviceConnection {
public:
    // port: a port name of the map, or a path (anything with a "/"). A
    // device that another process holds, under whatever name, is a link
    // failure whose message names the device and, where the system tells,
    // the holder's process id and program.
    std::optional<CliFailure> open(const std::string& port, EventPump& pump);

    DeviceLink& link() { return *m_link; }

private:
    // A device path goes through a port map of its own naming it COM1, so
    // the port is set up exactly as for a named port.
    std::unique_ptr<QTemporaryDir> m_mapDir;
    std::unique_ptr<DevicePort> m_port;
    SteadyLinkClock m_clock;
    LinkFlags m_flags;
    std::unique_ptr<DeviceLink> m_link;
};
