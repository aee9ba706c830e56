#include "system/serialdevices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "system/sysfsattribute.h"

namespace fs = std::filesystem;

namespace {
// The kinds of serial device node, in the order they are listed.
constexpr std::string_view kKinds[] = {"ttyUSB", "ttyACM", "ttyS"};

// The kind's place in kKinds and the node's number; nullopt for a name
// that is none of them.
std::optional<std::pair<std::size_t, unsigned long>> kindAndNumber(std::string_view name) {
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
        if (!name.starts_with(kKinds[kind])) continue;
        const std::string_view digits = name.substr(kKinds[kind].size());
        if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return std::nullopt;
        return std::pair{kind, std::stoul(std::string(digits))};
    }
    return std::nullopt;
}

std::string resolved(const std::string& path) {
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return error ? std::string() : real.string();
}

std::string ttyFolder(const SystemRoots& roots, const std::string& kernelName) {
    return roots.sys + "/class/tty/" + kernelName;
}

// ttyS nodes exist for every port the driver could have; one without a
// UART has the type 0 (PORT_UNKNOWN), and opening it fails.
bool uartAnswers(const SystemRoots& roots, const std::string& kernelName) {
    const auto type = readAttribute(ttyFolder(roots, kernelName) + "/type");
    return type && !type->empty() && *type != "0";
}

// The USB device above the port in sysfs: the first folder upwards that
// has a vendor id (the port's interface sits below it).
void readUsbStrings(SerialDevice& device, const SystemRoots& roots) {
    std::error_code error;
    const fs::path sysRoot = fs::canonical(roots.sys, error);
    if (error) return;
    fs::path folder = fs::canonical(ttyFolder(roots, device.kernelName) + "/device", error);
    if (error) return;
    for (; folder != sysRoot && folder.has_relative_path() && folder.string().starts_with(sysRoot.string());
         folder = folder.parent_path()) {
        const auto vendor = readAttribute((folder / "idVendor").string());
        if (!vendor) continue;
        device.vendorId = *vendor;
        device.productId = readAttribute((folder / "idProduct").string()).value_or("");
        device.maker = readAttribute((folder / "manufacturer").string()).value_or("");
        device.model = readAttribute((folder / "product").string()).value_or("");
        device.serialNumber = readAttribute((folder / "serial").string()).value_or("");
        return;
    }
}

// The driver of the port's device. Since Linux 6.5 the serial core hangs
// its own "port" and "ctrl" devices (bus serial-base) between the UART's
// device and the tty; the driver that names the hardware is above them.
std::string driverOf(const SerialDevice& device, const SystemRoots& roots) {
    std::error_code error;
    const fs::path sysRoot = fs::canonical(roots.sys, error);
    fs::path folder = fs::canonical(ttyFolder(roots, device.kernelName) + "/device", error);
    for (; !error && folder != sysRoot && folder.has_relative_path(); folder = folder.parent_path()) {
        std::error_code linkError;
        const fs::path driver = fs::read_symlink(folder / "driver", linkError);
        if (linkError) continue;
        if (driver.parent_path().parent_path().filename() != "serial-base") return driver.filename().string();
    }
    return {};
}

void readSysfs(SerialDevice& device, const SystemRoots& roots) {
    device.number = readAttribute(ttyFolder(roots, device.kernelName) + "/dev").value_or("");
    device.driver = driverOf(device, roots);
    readUsbStrings(device, roots);
}

void findStableName(SerialDevice& device, const SystemRoots& roots) {
    std::error_code error;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(roots.dev + "/serial/by-id", error))
        if (resolved(entry.path().string()) == device.path) names.push_back(entry.path().string());
    // An adapter with two ports has a link per port; sorted, the choice
    // does not change from run to run.
    std::sort(names.begin(), names.end());
    if (!names.empty()) device.stableName = names.front();
}

SerialDevice describeResolved(const std::string& real, const SystemRoots& roots) {
    SerialDevice device;
    device.path = real;
    const std::string devRoot = resolved(roots.dev);
    const fs::path relative = fs::path(real).lexically_relative(devRoot);
    std::error_code error;
    if (!devRoot.empty() && relative.has_filename() && relative == relative.filename() &&
        fs::exists(ttyFolder(roots, relative.string()), error)) {
        device.kernelName = relative.string();
        readSysfs(device, roots);
    }
    findStableName(device, roots);
    return device;
}
}  // namespace

std::string SerialDevice::adapterName() const {
    std::string name = maker;
    // Many adapters repeat the maker in the model ("FTDI" "FTDI USB Serial").
    if (!model.empty() && model.rfind(maker, 0) != 0) name += (name.empty() ? "" : " ") + model;
    else if (!model.empty()) name = model;
    if (!serialNumber.empty()) name += (name.empty() ? "(" : " (") + serialNumber + ")";
    return name;
}

std::vector<SerialDevice> listSerialDevices(const SystemRoots& roots) {
    std::vector<std::tuple<std::size_t, unsigned long, std::string>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(roots.dev, error)) {
        const std::string name = entry.path().filename().string();
        const auto kind = kindAndNumber(name);
        if (!kind) continue;
        if (kKinds[kind->first] == "ttyS" && !uartAnswers(roots, name)) continue;
        found.emplace_back(kind->first, kind->second, entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<SerialDevice> devices;
    for (const auto& [kind, number, path] : found)
        if (const std::string real = resolved(path); !real.empty()) devices.push_back(describeResolved(real, roots));
    return devices;
}

std::optional<SerialDevice> describeSerialDevice(const std::string& path, const SystemRoots& roots) {
    const std::string real = resolved(path);
    if (real.empty()) return std::nullopt;
    return describeResolved(real, roots);
}

std::string portAttributePath(const SerialDevice& device, const SystemRoots& roots, std::string_view attribute) {
    if (device.kernelName.empty()) return {};
    return ttyFolder(roots, device.kernelName) + "/device/" + std::string(attribute);
}
