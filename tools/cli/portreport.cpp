#include "portreport.h"

namespace {
CheckLine deviceLine(const PortCheckup& c) {
    if (c.device) {
        const std::string summary = deviceSummary(*c.device);
        return {"device", true, c.device->path + (summary.empty() ? "" : " (" + summary + ")"), {}};
    }
    CheckLine line{"device", false, "no device at " + c.asked, {}};
    if (c.present.empty()) {
        line.cure = {"no serial device is plugged in: plug the adapter in (\"sudo dmesg | tail\" shows whether the "
                     "kernel saw it)"};
        return line;
    }
    line.cure.push_back("the serial devices here:");
    for (const SerialDevice& device : c.present) {
        const std::string summary = deviceSummary(device);
        line.cure.push_back("  " + device.lastingName() + (summary.empty() ? "" : "  " + summary));
    }
    line.cure.push_back("map the port to one of them in ports.ini or in the window's settings (brisel18-cli ports)");
    return line;
}

CheckLine accessLine(const PortCheckup& c) {
    const PortCheckup::Access& a = c.access;
    const std::string& path = c.device->path;
    if (a.allowed) return {"access", true, c.user + " may read and write " + path, {}};
    CheckLine line{"access", false, "permission denied: " + path + " belongs to " + a.owner + ", group " + a.group, {}};
    if (!a.groupMayUse) {
        line.finding += ", and its group may not read and write it either";
        line.cure = {"sudo chmod 660 " + path + "   (until it is plugged in again; for good, a udev rule with "
                     "GROUP=\"dialout\", MODE=\"0660\", see /usr/share/brisel18/udev/60-brisel18.rules)"};
    } else if (a.inGroupAfterLogin) {
        line.finding += "; " + c.user + " has been added to " + a.group + " since this login";
        line.cure = {"log out and in again (or \"newgrp " + a.group + "\" in this shell): a group comes with a new login"};
    } else {
        line.finding += ", and " + c.user + " is not in " + a.group;
        line.cure = {joinGroupCommand(c), "then log out and in again: a group comes with a new login"};
    }
    return line;
}

CheckLine ownerLine(const PortCheckup& c) {
    if (c.holder) {
        return {"owner", false, "in use by " + c.holder->describe(),
                {c.holder->pid > 0 ? "end that program or close its port (\"kill " + std::to_string(c.holder->pid) +
                                         "\" if it hangs)"
                                   : "end the program that has it open (\"sudo fuser -v " + c.device->path +
                                         "\" names it)"}};
    }
    if (!c.openError.empty()) return {"owner", false, "the system refused to open it: " + c.openError, {}};
    if (!c.access.allowed) return {"owner", true, "no process this user can see has it", {}};
    return {"owner", true, "no other process has it", {}};
}

CheckLine modemLine(const PortCheckup& c) {
    const PortCheckup::ModemManager& m = c.modemManager;
    if (!m.pid) return {"modem", true, "ModemManager is not running", {}};
    if (!m.concerned) return {"modem", true, "ModemManager is running but leaves devices not on USB alone", {}};
    if (m.ignoresDevice) return {"modem", true, "ModemManager is told to leave it alone", {}};
    return {"modem",
            false,
            "ModemManager (process " + std::to_string(*m.pid) +
                ") is running and may open the device to look for a modem, writing AT commands to it",
            {"tell it to leave the device alone: add this line to " + std::string(kUdevRulesFile),
             "  " + m.rule, "then " + std::string(kUdevReloadCommand)}};
}

CheckLine latencyLine(const PortCheckup& c) {
    const PortCheckup::Latency& l = c.latency;
    if (!l.timerMs) {
        if (c.device->kernelName.empty()) return {"latency", true, "no adapter: no latency timer", {}};
        return {"latency", true,
                "no latency timer to set" + (c.device->driver.empty() ? "" : " (driver " + c.device->driver + ")"),
                {}};
    }
    const std::string timer = "the adapter's latency timer is " + std::to_string(*l.timerMs) + " ms";
    if (*l.timerMs <= 1) return {"latency", true, timer, {}};
    if (l.driverFlag)
        return {"latency", true, timer + "; the port sets the driver's low-latency flag (1 ms) while it is open", {}};
    if (l.fileWritable) return {"latency", true, timer + "; the port sets it to 1 ms while it is open", {}};
    return {"latency",
            false,
            timer + " and this user may not lower it: each answer of the device waits up to " +
                std::to_string(*l.timerMs) +
                " ms for it (at 16 ms programming a whole PIC16F877A takes about a quarter longer than at 1 ms)",
            {"echo 1 | sudo tee " + l.file + "   (until it is plugged in again; for good, the latency rule in "
             "/usr/share/brisel18/udev/60-brisel18.rules)"}};
}
}  // namespace

std::string deviceSummary(const SerialDevice& device) {
    std::string summary = device.adapterName();
    if (!device.driver.empty()) summary += (summary.empty() ? "driver " : ", driver ") + device.driver;
    if (summary.empty() && device.kernelName.empty()) summary = "pseudo-terminal";
    return summary;
}

std::vector<CheckLine> checkupLines(const PortCheckup& checkup) {
    if (!checkup.device) return {deviceLine(checkup)};
    return {deviceLine(checkup), accessLine(checkup), ownerLine(checkup), modemLine(checkup), latencyLine(checkup)};
}

std::vector<std::string> adviceLines(const PortCheckup& checkup) {
    std::vector<std::string> lines;
    for (const CheckLine& check : checkupLines(checkup)) {
        if (check.ok) continue;
        lines.push_back(check.finding);
        for (const std::string& cure : check.cure) lines.push_back("  " + cure);
    }
    return lines;
}
