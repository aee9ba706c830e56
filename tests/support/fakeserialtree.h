#pragma once
// A folder tree that plays a machine's serial devices for the units that
// read SystemRoots: device nodes (plain files here), the kernel's sysfs
// with a USB adapter's chain of folders and links as the kernel lays it
// out, udev's /dev/serial/by-id links and property database, and a process
// table. Unplugging and plugging again moves an adapter to another node, as
// the kernel does when the old one is still taken. Standard C++ only, for
// the tests and the screenshot program.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "system/systemroots.h"

class FakeSerialTree {
public:
    // An adapter on USB. The defaults are an FTDI FT232R with its 16 ms
    // latency timer.
    struct UsbAdapter {
        std::string node = "ttyUSB0";  // ttyUSBn or ttyACMn
        std::string driver = "ftdi_sio";
        std::string vendorId = "0403";
        std::string productId = "6001";
        std::string maker = "FTDI";
        std::string model = "FT232R USB UART";
        std::string serialNumber = "A10K3XYZ";
        std::optional<int> latencyMs = 16;  // none: the driver has no timer
        std::string number = "188:0";       // major:minor
        std::string usbPort = "1-1";        // where it is plugged in
    };

    // A Silicon Labs CP2102, an adapter without a latency timer, at node.
    static UsbAdapter cp2102(const std::string& node, const std::string& usbPort);

    // Makes dev, sys, run and proc under root (which must exist).
    explicit FakeSerialTree(std::filesystem::path root);

    SystemRoots roots() const;
    const std::filesystem::path& root() const { return m_root; }

    // The node, its sysfs folders and, when it has a serial number, its
    // by-id link. Returns the node's path.
    std::string plugIn(const UsbAdapter& adapter);
    // Takes away the node, its sysfs folders and its by-id link.
    void unplug(const UsbAdapter& adapter);
    // A port of the machine (ttySn); type 0 is a node without a UART.
    std::string addMachinePort(const std::string& node, int uartType);
    // A running process of the given name.
    void addProcess(pid_t pid, const std::string& name);
    // A property line "E:NAME=VALUE" in udev's database for the device.
    void setUdevProperty(const std::string& number, const std::string& nameValue);

    // The by-id link udev makes for an adapter.
    static std::string byIdName(const UsbAdapter& adapter);

private:
    std::filesystem::path m_root;
};
