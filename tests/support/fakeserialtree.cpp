#include "fakeserialtree.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {
void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text << "\n";
}

void link(const fs::path& target, const fs::path& at) {
    fs::create_directories(at.parent_path());
    fs::remove(at);
    fs::create_symlink(target, at);
}

std::string underscored(std::string text) {
    for (char& c : text)
        if (c == ' ') c = '_';
    return text;
}

// A device node as udev leaves a serial one: read and write for its owner
// and its group (dialout on the real system), nothing for others.
fs::path makeNode(const fs::path& root, const std::string& node) {
    const fs::path path = root / "dev" / node;
    writeText(path, "");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
    return path;
}

bool isAcm(const std::string& node) { return node.rfind("ttyACM", 0) == 0; }
}  // namespace

FakeSerialTree::FakeSerialTree(fs::path root) : m_root(std::move(root)) {
    for (const char* folder : {"dev", "sys/class/tty", "sys/devices", "run/udev/data", "proc"})
        fs::create_directories(m_root / folder);
}

SystemRoots FakeSerialTree::roots() const {
    return {(m_root / "dev").string(), (m_root / "sys").string(), (m_root / "run").string(),
            (m_root / "proc").string()};
}

FakeSerialTree::UsbAdapter FakeSerialTree::cp2102(const std::string& node, const std::string& usbPort) {
    return {.node = node,
            .driver = "cp210x",
            .vendorId = "10c4",
            .productId = "ea60",
            .maker = "Silicon Labs",
            .model = "CP2102 USB to UART Bridge Controller",
            .serialNumber = "0001",
            .latencyMs = std::nullopt,
            .usbPort = usbPort};
}

std::string FakeSerialTree::byIdName(const UsbAdapter& adapter) {
    // udev: usb-<vendor>_<model>_<serial>-if<interface>[-port<n>]
    const std::string name = "usb-" + underscored(adapter.maker) + "_" + underscored(adapter.model) + "_" +
                             adapter.serialNumber + "-if00";
    return (isAcm(adapter.node) ? name : name + "-port0");
}

std::string FakeSerialTree::plugIn(const UsbAdapter& adapter) {
    const fs::path sys = m_root / "sys";
    const fs::path usb = sys / "devices/pci0000:00/0000:00:14.0/usb1" / adapter.usbPort;
    writeText(usb / "idVendor", adapter.vendorId);
    writeText(usb / "idProduct", adapter.productId);
    writeText(usb / "manufacturer", adapter.maker);
    writeText(usb / "product", adapter.model);
    if (!adapter.serialNumber.empty()) writeText(usb / "serial", adapter.serialNumber);
    const fs::path interface = usb / (adapter.usbPort + ":1.0");
    // A USB serial driver puts a port folder between the interface and the
    // tty; a CDC ACM device hangs its tty on the interface itself.
    const fs::path port = isAcm(adapter.node) ? interface : interface / adapter.node;
    const fs::path driver = sys / "bus/usb-serial/drivers" / adapter.driver;
    fs::create_directories(driver);
    link(fs::relative(driver, port), port / "driver");
    if (adapter.latencyMs) writeText(port / "latency_timer", std::to_string(*adapter.latencyMs));
    const fs::path tty = port / "tty" / adapter.node;
    writeText(tty / "dev", adapter.number);
    link(fs::relative(port, tty), tty / "device");
    link(fs::relative(tty, sys / "class/tty"), sys / "class/tty" / adapter.node);

    const fs::path node = makeNode(m_root, adapter.node);
    if (!adapter.serialNumber.empty())
        link(fs::path("../..") / adapter.node, m_root / "dev/serial/by-id" / byIdName(adapter));
    return node.string();
}

void FakeSerialTree::unplug(const UsbAdapter& adapter) {
    const fs::path sys = m_root / "sys";
    fs::remove_all(sys / "devices/pci0000:00/0000:00:14.0/usb1" / adapter.usbPort);
    fs::remove(sys / "class/tty" / adapter.node);
    fs::remove(m_root / "dev" / adapter.node);
    fs::remove(m_root / "dev/serial/by-id" / byIdName(adapter));
}

std::string FakeSerialTree::addMachinePort(const std::string& node, int uartType) {
    // As Linux 6.5 and later lay it out: the serial core's controller and
    // port devices between the UART's platform device and the tty.
    const fs::path sys = m_root / "sys";
    const int line = std::stoi(node.substr(4));
    const fs::path platform = sys / "devices/platform/serial8250";
    const fs::path controller = platform / ("serial8250:" + std::to_string(line));
    const fs::path port = controller / ("serial8250:" + std::to_string(line) + ".0");
    const fs::path tty = port / "tty" / node;
    writeText(tty / "type", std::to_string(uartType));
    writeText(tty / "dev", "4:" + std::to_string(64 + line));
    const struct {
        fs::path device;
        const char* driver;
    } drivers[] = {{platform, "platform/drivers/serial8250"},
                   {controller, "serial-base/drivers/ctrl"},
                   {port, "serial-base/drivers/port"}};
    for (const auto& [device, driver] : drivers) {
        fs::create_directories(sys / "bus" / driver);
        link(fs::relative(sys / "bus" / driver, device), device / "driver");
    }
    link(fs::relative(port, tty), tty / "device");
    link(fs::relative(tty, sys / "class/tty"), sys / "class/tty" / node);
    return makeNode(m_root, node).string();
}

void FakeSerialTree::addProcess(pid_t pid, const std::string& name) {
    writeText(m_root / "proc" / std::to_string(pid) / "comm", name);
}

void FakeSerialTree::setUdevProperty(const std::string& number, const std::string& nameValue) {
    std::ofstream(m_root / "run/udev/data" / ("c" + number), std::ios::app) << nameValue << "\n";
}
