#include "system/portcheckup.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "system/lowlatency.h"
#include "system/sysfsattribute.h"

namespace fs = std::filesystem;

namespace {
// The process folders of the process table (those named by a number).
template <typename Visit>
void forEachProcess(const SystemRoots& roots, Visit visit) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(roots.proc, error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (visit(static_cast<pid_t>(std::stol(name)), entry.path())) return;
    }
}

std::optional<pid_t> modemManagerPid(const SystemRoots& roots) {
    std::optional<pid_t> found;
    forEachProcess(roots, [&](pid_t pid, const fs::path& folder) {
        if (readAttribute((folder / "comm").string()) != "ModemManager") return false;
        found = pid;
        return true;
    });
    return found;
}

// A process with the device open, this one left out: for a holder that
// keeps the terminal exclusive without a lock the lock table could name.
// Only the processes whose descriptors this user may see are found.
std::optional<PortHolder> processWithDeviceOpen(const SerialDevice& device, const SystemRoots& roots) {
    std::optional<PortHolder> found;
    const pid_t self = ::getpid();
    forEachProcess(roots, [&](pid_t pid, const fs::path& folder) {
        if (pid == self) return false;
        std::error_code error;
        for (const auto& fd : fs::directory_iterator(folder / "fd", error)) {
            std::error_code linkError;
            if (fs::read_symlink(fd.path(), linkError).string() != device.path) continue;
            found = PortHolder{device.path, pid, readAttribute((folder / "comm").string()).value_or("")};
            return true;
        }
        return false;
    });
    return found;
}

// udev's properties of the device: run/udev/data/cMAJOR:MINOR holds one
// "E:NAME=VALUE" line each.
bool udevSays(const SerialDevice& device, const SystemRoots& roots, const std::string& property) {
    if (device.number.empty()) return false;
    std::ifstream data(roots.run + "/udev/data/c" + device.number);
    for (std::string line; std::getline(data, line);)
        if (line == "E:" + property + "=1") return true;
    return false;
}

PortCheckup::ModemManager checkModemManager(const SerialDevice& device, const SystemRoots& roots) {
    PortCheckup::ModemManager result;
    result.pid = modemManagerPid(roots);
    // It looks at USB serial devices for modems; the machine's own ports
    // and pseudo-terminals it leaves alone.
    result.concerned = device.onUsb();
    result.ignoresDevice = udevSays(device, roots, "ID_MM_DEVICE_IGNORE") || udevSays(device, roots, "ID_MM_PORT_IGNORE");
    if (device.onUsb())
        result.rule = "ATTRS{idVendor}==\"" + device.vendorId + "\", ATTRS{idProduct}==\"" + device.productId +
                      "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
    return result;
}

PortCheckup::Access checkAccess(const struct stat& info, const UserIdentity& user) {
    PortCheckup::Access access;
    access.allowed = user.mayReadWrite(info);
    access.gid = info.st_gid;
    access.group = groupName(info.st_gid);
    const passwd* owner = ::getpwuid(info.st_uid);
    access.owner = owner != nullptr ? owner->pw_name : std::to_string(info.st_uid);
    access.groupMayUse = (info.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    access.inGroupNow = user.inGroupNow(info.st_gid);
    access.inGroupAfterLogin = user.inGroupAfterLogin(info.st_gid);
    return access;
}

PortCheckup::Latency checkLatency(const SerialDevice& device, const SystemRoots& roots, const UserIdentity& user) {
    PortCheckup::Latency latency;
    latency.file = portAttributePath(device, roots, "latency_timer");
    if (latency.file.empty()) return latency;
    latency.timerMs = millisecondsOf(readAttribute(latency.file));
    // The FTDI driver sets its timer to 1 ms while the flag is up.
    latency.driverFlag = device.driver == "ftdi_sio";
    struct stat info {};
    latency.fileWritable = ::stat(latency.file.c_str(), &info) == 0 && user.mayWrite(info);
    return latency;
}

// Opens the device as the port would to ask its lock for the holder.
void askLockForOwner(PortCheckup& checkup, const std::string& path) {
    PortLock lock;
    switch (lock.acquire(path)) {
        case PortLock::Status::kTaken: break;
        case PortLock::Status::kBusy: checkup.holder = lock.holder(); break;
        case PortLock::Status::kFailed: checkup.openError = lock.error(); break;
    }
}
}  // namespace

std::vector<PortCheckup::Problem> PortCheckup::problems() const {
    std::vector<Problem> found;
    if (!device) return {Problem::kMissing};
    if (!access.allowed) found.push_back(Problem::kNoAccess);
    if (holder) found.push_back(Problem::kHeld);
    if (!openError.empty()) found.push_back(Problem::kOpenFailed);
    if (modemManager.pid && modemManager.concerned && !modemManager.ignoresDevice)
        found.push_back(Problem::kModemManager);
    if (latency.timerMs && !latencyLowered()) found.push_back(Problem::kSlowLatency);
    return found;
}

bool PortCheckup::latencyLowered() const {
    return latency.timerMs && (*latency.timerMs <= 1 || latency.driverFlag || latency.fileWritable);
}

PortCheckup checkPort(const std::string& path, const SystemRoots& roots, const UserIdentity& user,
                      bool probeOwner) {
    PortCheckup checkup;
    checkup.asked = path;
    checkup.user = user.name;
    struct stat info {};
    checkup.device = ::stat(path.c_str(), &info) == 0 ? describeSerialDevice(path, roots) : std::nullopt;
    if (!checkup.device) {
        checkup.present = listSerialDevices(roots);
        return checkup;
    }
    checkup.access = checkAccess(info, user);
    if (probeOwner && checkup.access.allowed) askLockForOwner(checkup, path);
    else checkup.holder = PortLock::holderOf(path);
    // "another program": it keeps the terminal exclusive without a lock;
    // its descriptors may still tell who it is.
    if (checkup.holder && checkup.holder->pid <= 0)
        if (const auto open = processWithDeviceOpen(*checkup.device, roots)) checkup.holder = open;
    checkup.modemManager = checkModemManager(*checkup.device, roots);
    checkup.latency = checkLatency(*checkup.device, roots, user);
    return checkup;
}

std::string joinGroupCommand(const PortCheckup& checkup) {
    return "sudo usermod -aG " + checkup.access.group + " " + (checkup.user.empty() ? "$USER" : checkup.user);
}
