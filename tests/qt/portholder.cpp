// The other owner of a device in the port tests that need the program's
// own port, a process of its own: the kernel's record lock never keeps out
// the process that holds it.
//
//   portholder PATH   takes PATH as the program does, through DevicePort
//                     (Qt's name lock, exclusive mode, the line set up),
//                     and closes it when terminated, as the program does
//                     when it ends
//
// It prints one line (holderreport.h). The bare record lock, without Qt's
// exclusive mode, is the lockholder helper's (tests/system).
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
#include <string>

#include "holderreport.h"
#include "qt/deviceport.h"

namespace {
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
        if (port.holder()) reportBusy(*port.holder(), error.toStdString());
        else reportFailed(error.toStdString());
        return 1;
    }
    reportOpen();
    int signal = 0;
    sigwait(&term, &signal);
    port.close();
    return 0;
}
}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        reportFailed("usage: portholder PATH");
        return 2;
    }
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    // Before Qt may start a thread, so that every thread has it blocked.
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    QCoreApplication app(argc, argv);
    return holdPort(QCoreApplication::arguments().at(1), term);
}
