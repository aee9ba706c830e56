// Figures of the waits of a job on the real Qt serial port: the processor
// time a five-second wait on a silent device costs, how long a cancel
// click takes to end a wait, and the processor time of the job dialog
// waiting for the operator. Prints one line per figure.

#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/jobs/jobdialog.h"
#include "childprocess.h"
#include "link/devicelink.h"
#include "link/steadylinkclock.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/deviceport.h"
#include "session/chipsession.h"
#include "session/staterecord.h"

namespace {
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("com1"));
    ChildProcess device({BRISEL_DEVSIM_PATH, "--silence", "1", "--link", link.toStdString()},
                        ChildProcess::Stream::kStdout);
    if (!device.started() || device.lineContaining("").empty()) {
        std::fprintf(stderr, "devsim did not start\n");
        return 1;
    }
    const QString ini = dir.filePath(QStringLiteral("ports.ini"));
    QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), link);
    DevicePort port{ComPortMap(ini)};
    QString error;
    if (!port.open(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SteadyLinkClock clock;
    QtEventPump pump;
    LinkFlags flags;
    DeviceLink deviceLink(port, clock, pump, flags);

    deviceLink.SendMnemonic("test", "01");
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = cpuSeconds();
    const LinkAnswer silent = deviceLink.WaitAnswer(DeviceLink::kAnswerTimeoutMs);
    const double cpu = cpuSeconds() - cpuBefore;
    const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
    std::printf("silent wait: result %d after %.3f s wall, %.1f ms processor time = %.2f %% of one core\n",
                silent.result, seconds, cpu * 1000.0, 100.0 * cpu / seconds);

    // Clicks at odd moments within the 50 ms rounds; the delay counts from
    // the moment the click was due, not from when the loop got to it.
    qint64 worst = 0;
    qint64 total = 0;
    constexpr int kClicks = 20;
    for (int i = 0; i < kClicks; ++i) {
        const int clickAtMs = 100 + 7 * i;
        QElapsedTimer sinceStart;
        sinceStart.start();
        QTimer::singleShot(clickAtMs, Qt::PreciseTimer, [&flags] { flags.LinkAbortFlag = 1; });
        const LinkAnswer stopped = deviceLink.WaitAnswer(DeviceLink::kAnswerTimeoutMs);
        const qint64 ms = sinceStart.elapsed() - clickAtMs;
        if (stopped.result != kReceiveUserAbort) std::printf("click %d: result %d\n", i, stopped.result);
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("cancel: the wait ended %.1f ms after the click on average, %lld ms at worst (%d clicks)\n",
                static_cast<double>(total) / kClicks, static_cast<long long>(worst), kClicks);

    // The end of a job whose report the operator keeps: the dialog sleeps
    // until "Отмена", clicked here after two seconds.
    ChipSession session;
    OperatorSettings settings;
    JobEnvironment env{session, settings, deviceLink};
    JobDialog dialog(env, nullptr);
    dialog.openDialog(JobDialogSetup{});
    constexpr int kOperatorMs = 2000;
    QTimer::singleShot(kOperatorMs, &dialog, [&dialog] { dialog.cancelButton->click(); });
    wall.restart();
    const double dialogCpuBefore = cpuSeconds();
    dialog.acknowledgeEnd(0);
    const double dialogCpu = cpuSeconds() - dialogCpuBefore;
    const double dialogSeconds = static_cast<double>(wall.elapsed()) / 1000.0;
    dialog.closeDialog();
    std::printf("job dialog waiting for the operator: %.3f s wall, %.1f ms processor time = %.2f %% of one core\n",
                dialogSeconds, dialogCpu * 1000.0, 100.0 * dialogCpu / dialogSeconds);
    return 0;
}
