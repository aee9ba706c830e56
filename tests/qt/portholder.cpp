// The other owner in the port lock tests, a process of its own: the
// kernel's record lock never keeps out the process that holds it.
//
//   portholder port PATH   takes PATH as the program does, through DevicePort
//                          (Qt's name lock, exclusive mode, the line set up),
//                          and closes it when terminated, as the program
//                          does when it ends
//   portholder lock PATH   takes only the device's PortLock, leaving the
//                          terminal open to any user, so that an asker meets
//                          the record lock itself and not the exclusive
//                          mode; it dies when terminated, cleaning up nothing
//
// and prints one line: "open<TAB>PID" and then keeps the device until
// SIGTERM, or "busy<TAB>PID<TAB>PROGRAM<TAB>MESSAGE" naming the holder it
// was told of, or "failed<TAB>MESSAGE", and ends.
//
// Why the port is closed on SIGTERM: Qt leaves the terminal in exclusive
// mode (TIOCEXCL) until it closes it, and a pseudo-terminal whose master
// stays open keeps that mode after a killed owner, refusing any user but
// root. A real adapter's terminal is freed with its last descriptor.

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "qt/portlock.h"
#include "qt/deviceport.h"

namespace {
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void sayOpen() { say("open\t" + std::to_string(::getpid())); }

void sayBusy(const PortHolder& holder, const std::string& message) {
    say("busy\t" + std::to_string(holder.pid) + "\t" + holder.program + "\t" + message);
}

int holdLock(const std::string& path) {
    PortLock lock;
    switch (lock.acquire(path)) {
        case PortLock::Status::kTaken:
            sayOpen();
            for (;;) ::pause();
        case PortLock::Status::kBusy: sayBusy(lock.holder(), lock.holder().describe()); return 1;
        case PortLock::Status::kFailed: say("failed\t" + lock.error()); return 1;
    }
    return 1;
}

// term: SIGTERM, blocked since the start, so that it ends the wait.
int holdPort(const QString& path, const sigset_t& term) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ports.ini"));
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), path);
    DevicePort port{ComPortMap(ini)};
    QString error;
    const bool opened = port.open(error);
    dir.remove();  // only open reads the map
    if (!opened) {
        if (port.holder()) sayBusy(*port.holder(), error.toStdString());
        else say("failed\t" + error.toStdString());
        return 1;
    }
    sayOpen();
    int signal = 0;
    sigwait(&term, &signal);
    port.close();
    return 0;
}
}  // namespace

int main(int argc, char* argv[]) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "port" && mode != "lock") {
        say("failed\tusage: portholder port|lock PATH");
        return 2;
    }
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Before Qt may start a thread, so that every thread has it blocked.
    if (mode == "port") pthread_sigmask(SIG_BLOCK, &term, nullptr);
    QCoreApplication app(argc, argv);
    const QString path = QCoreApplication::arguments().at(2);
    return mode == "port" ? holdPort(path, term) : holdLock(path.toLocal8Bit().toStdString());
}
