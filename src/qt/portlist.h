#pragma once
// The serial devices an operator chooses a port from: those present on the
// machine and those the port map already names (a link to the simulator's
// pseudo-terminal, an adapter's stable name), each with the port names
// "COM1".."COM10" that lead to it and whether this user may open it. The
// command line's "ports" and the settings dialog show this one list.

#include <optional>
#include <string>
#include <vector>

#include "qt/comportmap.h"
#include "system/serialdevices.h"
#include "system/systemroots.h"
#include "system/useridentity.h"

struct PortListEntry {
    SerialDevice device;
    // The port numbers whose map leads here, ascending.
    std::vector<int> ports;
    // The name the map gives it when that is not the device's path (a
    // link); empty otherwise.
    std::string mappedName;
    bool accessible = false;
};

// Devices present first, in listSerialDevices' order, then those only the
// map leads to, in the order of their first port.
std::vector<PortListEntry> listPorts(const ComPortMap& map, const SystemRoots& roots = SystemRoots(),
                                     const UserIdentity& user = UserIdentity::current());

// What map must say for port number to lead to entry's device by its
// lasting name: the stable name, else the name the map knows it by, else
// its path; nullopt when map says that already.
std::optional<std::string> mappingFor(const PortListEntry& entry, int number, const ComPortMap& map);
