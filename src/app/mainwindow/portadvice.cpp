/*
 * Turns the problems found by a port check into Russian lines for the operator. portAdvice walks
 * the problems in the order the checkup lists them and hands each to a helper, which appends its
 * lines to one shared string through addLine. Text from the checkup goes through text() on the
 * way, while the literals are already in the window's code page.
 */
#include "app/mainwindow/portadvice.h"

#include <optional>

#include "system/systemerrortext.h"
#include "text/cp1251.h"

namespace {
using Problem = PortCheckup::Problem;

// A path or a name from the system, which may hold characters the code
// page has not.
std::string text(const std::string& utf8) { return cp1251::fromUtf8Lossy(utf8); }

// The system's reason in the operator's words where it is one of the
// numbered ones; the lock's own texts stay as they are.
std::string systemReason(const std::string& reason) {
    // The numbered text is added without conversion, so systemErrorText must return it in the
    // window's code page.
    if (const std::optional<int> number = systemErrorNumber(reason)) return systemErrorText(*number);
    return text(reason);
}

void addLine(std::string& advice, const std::string& line) {
    // The separator goes before a line, not after it, so the advice never ends in one; OpenPort
    // puts its own before the whole advice.
    if (!advice.empty()) advice += '\r';
    advice += line;
}

void missing(std::string& advice, const PortCheckup& c) {
    addLine(advice, std::string("Устройство "_w) + text(c.asked) + std::string(" не найдено."_w));
    if (c.present.empty()) {
        addLine(advice, std::string("Последовательных портов в системе нет: подключите адаптер."_w));
        return;
    }
    std::string present;
    for (const SerialDevice& device : c.present) {
        // Two devices, the second with a named adapter, give "/dev/ttyS0, /dev/ttyUSB0 (FT232R)".
        present += (present.empty() ? "" : ", ") + text(device.path);
        if (!device.adapterName().empty()) present += " (" + text(device.adapterName()) + ")";
    }
    addLine(advice, std::string("Есть: "_w) + present + std::string(". Выберите устройство в окне \"Настройка\"."_w));
}

// Needs c.device to be set. Only the first obstacle that applies gets its cure: group permissions
// come before membership, since joining a group that may not use the device would not help.
void noAccess(std::string& advice, const PortCheckup& c) {
    const PortCheckup::Access& a = c.access;
    const std::string group = text(a.group);
    addLine(advice, std::string("Нет доступа к "_w) + text(c.device->path) +
                        std::string(": устройство принадлежит группе "_w) + group + ".");
    if (!a.groupMayUse) {
        addLine(advice, std::string("Группе запрещены чтение и запись. Выполните: sudo chmod 660 "_w) +
                            text(c.device->path));
    } else if (a.inGroupAfterLogin) {
        addLine(advice, std::string("Пользователь "_w) + text(c.user) + std::string(" уже добавлен в группу "_w) +
                            group + std::string(", но с тех пор не входил в систему: войдите заново."_w));
    } else {
        addLine(advice, std::string("Пользователь "_w) + text(c.user) + std::string(" не состоит в ней. Выполните: "_w) +
                            text(joinGroupCommand(c)));
        addLine(advice, std::string("и войдите в систему заново: группа добавляется при входе."_w));
    }
}

// Dereferences c.holder unchecked, so kHeld may be reported only with a holder present.
void held(std::string& advice, const PortCheckup& c) {
    const PortHolder& holder = *c.holder;
    std::string line = std::string("Устройство "_w) + text(holder.device);
    // A pid of zero or less counts as an unknown process. With pid 812 and program "minicom" the
    // line ends in "812 (minicom)."; without a program the parentheses are dropped.
    if (holder.pid > 0) {
        line += std::string(" занято процессом "_w) + std::to_string(holder.pid);
        if (!holder.program.empty()) line += " (" + text(holder.program) + ")";
    } else {
        line += std::string(" занято другой программой"_w);
    }
    addLine(advice, line + ".");
}

void modemManager(std::string& advice, const PortCheckup& c) {
    addLine(advice, std::string("Устройство может опрашивать ModemManager (процесс "_w) +
                        std::to_string(*c.modemManager.pid) + std::string("). Чтобы он его не трогал, добавьте в "_w) +
                        kUdevRulesFile + std::string(" строку"_w));
    // The rule gets a line of its own, so it can be copied whole.
    addLine(advice, text(c.modemManager.rule));
    addLine(advice, std::string("и выполните: "_w) + kUdevReloadCommand);
}
}  // namespace

std::string portAdvice(const PortCheckup& checkup) {
    std::string advice;
    for (const Problem problem : checkup.problems()) {
        switch (problem) {
            case Problem::kMissing: missing(advice, checkup); break;
            case Problem::kNoAccess: noAccess(advice, checkup); break;
            case Problem::kHeld: held(advice, checkup); break;
            case Problem::kOpenFailed:
                addLine(advice, std::string("Система отказала в открытии "_w) + text(checkup.device->path) + ": " +
                                    systemReason(checkup.openError));
                break;
            case Problem::kModemManager: modemManager(advice, checkup); break;
            // It opens all the same, only slower; the doctor tells.
            case Problem::kSlowLatency: break;
        }
    }
    // Still empty when slow latency was the only problem; OpenPort then adds nothing to its
    // message.
    return advice;
}
