#pragma once
// The serial devices of this machine and what the kernel knows of each:
// USB adapters (/dev/ttyUSB*), USB modems and boards that present
// themselves as one (/dev/ttyACM*), and the machine's own ports (/dev/ttyS*)
// where a UART answers behind them (the kernel makes ttyS0..ttyS31 whether
// or not there is one). An adapter's name under /dev/ttyUSB* changes with
// the order of plugging; its link under /dev/serial/by-id, made by udev from
// the maker, model and serial number, does not, so that is the name the
// port map keeps.
//
// Standard C++ only; everything is read under the SystemRoots given.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/systemroots.h"

struct SerialDevice {
    // The device node, links followed: "/dev/ttyUSB0", "/dev/pts/3".
    std::string path;
    // The kernel's name of a device sysfs lists ("ttyUSB0"); empty for
    // one it does not, such as a pseudo-terminal.
    std::string kernelName;
    // The link under /dev/serial/by-id that leads here; empty when none.
    std::string stableName;
    // The kernel driver: "ftdi_sio", "cp210x", "ch341", "cdc_acm",
    // "serial8250"; empty when unknown.
    std::string driver;
    // The USB device's own strings and ids (four hex digits); empty for a
    // device not on USB or one that has none.
    std::string maker;
    std::string model;
    std::string serialNumber;
    std::string vendorId;
    std::string productId;
    // "188:0": the device number, the key of udev's database.
    std::string number;

    bool onUsb() const { return !vendorId.empty(); }
    // "FTDI FT232R USB UART (A10K3XYZ)": maker, model and serial number
    // where known; empty when the device names none.
    std::string adapterName() const;
    // The name for the port map: the stable name, else the path.
    const std::string& lastingName() const { return stableName.empty() ? path : stableName; }
};

// The devices present, adapters first, each kind in the order of its
// number.
std::vector<SerialDevice> listSerialDevices(const SystemRoots& roots = SystemRoots());

// The device a path leads to (any link followed), with what sysfs tells of
// it; nullopt when the path leads to nothing.
std::optional<SerialDevice> describeSerialDevice(const std::string& path, const SystemRoots& roots = SystemRoots());

// The file of one attribute of the device behind the port in sysfs
// (sys/class/tty/NAME/device/ATTRIBUTE), e.g. an FTDI adapter's
// "latency_timer"; empty when the device has no kernel name.
std::string portAttributePath(const SerialDevice& device, const SystemRoots& roots, std::string_view attribute);
