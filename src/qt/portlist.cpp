#include "qt/portlist.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

std::vector<PortListEntry> listPorts(const ComPortMap& map, const SystemRoots& roots, const UserIdentity& user) {
    std::vector<PortListEntry> entries;
    for (SerialDevice& device : listSerialDevices(roots)) entries.push_back({std::move(device), {}, {}, false});
    for (int number = 1; number <= ComPortMap::kPortCount; ++number) {
        const std::string mapped = map.devicePath(QStringLiteral("COM%1").arg(number)).toLocal8Bit().toStdString();
        std::error_code error;
        const std::string real = std::filesystem::canonical(mapped, error).string();
        if (error) continue;
        // A device listed already is not looked up in sysfs again.
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const PortListEntry& e) { return e.device.path == real; });
        if (entry == entries.end()) {
            const auto device = describeSerialDevice(mapped, roots);
            if (!device) continue;
            entry = entries.insert(entries.end(), {*device, {}, {}, false});
        }
        entry->ports.push_back(number);
        if (mapped != entry->device.path && mapped != entry->device.stableName && entry->mappedName.empty())
            entry->mappedName = mapped;
    }
    for (PortListEntry& entry : entries) {
        struct stat info {};
        entry.accessible = ::stat(entry.device.path.c_str(), &info) == 0 && user.mayReadWrite(info);
    }
    return entries;
}

std::optional<std::string> mappingFor(const PortListEntry& entry, int number, const ComPortMap& map) {
    const std::string& wanted = !entry.device.stableName.empty() ? entry.device.stableName
                                : !entry.mappedName.empty()      ? entry.mappedName
                                                                 : entry.device.path;
    const QString current = map.devicePath(QStringLiteral("COM%1").arg(number));
    if (current.toLocal8Bit().toStdString() == wanted) return std::nullopt;
    return wanted;
}
