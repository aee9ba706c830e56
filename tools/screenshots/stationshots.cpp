// brisel18-station-shots FOLDER SLOW1..SLOW4 FAST1..FAST4: the production
// station on the whole screen of a real X server (scripts/station-
// screenshots.sh), taken with ImageMagick's "import -window root":
//   station-during.png  four tiles at work, on devsims at the line's pace;
//   station-after.png   the same round over;
//   station-chart.png   twenty units on four fast devsims, two of them
//                       failing on a weak cell, spread over an hour and a
//                       half of a shift (the window's clock is moved on a
//                       quarter hour every round or two).
// The chip is the starter PIC16F877A with the demo image, programmed by its
// used blocks, the units numbered from 1000 at 7F0h and logged.

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "app/station/stationwindow.h"
#include "session/chipsession.h"
#include "starterdemo.h"

namespace {
bool shoot(const QString& folder, const QString& name) {
    // The chart lays its axes out on later rounds of events: let them come.
    QEventLoop settle;
    QTimer::singleShot(400, &settle, &QEventLoop::quit);
    settle.exec();
    const int status = QProcess::execute(QStringLiteral("import"),
                                         {QStringLiteral("-window"), QStringLiteral("root"), folder + u'/' + name});
    std::printf("%s: %s\n", qPrintable(name), status == 0 ? "taken" : "FAILED");
    return status == 0;
}

// Waits in the event loop until the line is idle, or until ready() holds
// when given.
void waitFor(StationLine& line, const std::function<bool()>& ready = {}) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&line, &StationLine::idle, &loop, &QEventLoop::quit);
    if (ready) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (ready()) loop.quit();
        });
        poll.start(100);
    }
    loop.exec();
}

QString writePortMap(const QTemporaryDir& dir, const QString& name, char** links) {
    const QString ini = dir.filePath(name);
    QSettings map(ini, QSettings::IniFormat);
    for (int n = 1; n <= 4; ++n) map.setValue(QStringLiteral("ports/COM%1").arg(n), QString::fromLocal8Bit(links[n - 1]));
    return ini;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 10) {
        std::fprintf(stderr, "usage: brisel18-station-shots FOLDER SLOW1 SLOW2 SLOW3 SLOW4 FAST1 FAST2 FAST3 FAST4\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    ChipSession session;
    if (!loadStarterDemo(session)) return 1;
    SilentMessages messages;
    const QString image = QString::fromUtf8(kStarterDemoImage);

    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    {
        QSettings production(settings, QSettings::IniFormat);
        production.setValue(QStringLiteral("production/SerialFile"), dir.filePath(QStringLiteral("serial.txt")));
        production.setValue(QStringLiteral("production/SerialAt"), QStringLiteral("7F0h"));
        production.setValue(QStringLiteral("production/SerialFirst"), QStringLiteral("1000"));
        production.setValue(QStringLiteral("station/Ports"), QStringLiteral("COM1,COM2,COM3,COM4"));
    }
    StationWindow::Setup setup;
    setup.session = &session;
    setup.imageFile = image;
    setup.jobOptions.usedOnly = true;
    setup.jobOptions.logFile = dir.filePath(QStringLiteral("units.csv")).toStdString();
    setup.settingsIni = settings;
    setup.messages = &messages;
    bool ok = true;
    {
        setup.portMap = ComPortMap(writePortMap(dir, QStringLiteral("slow.ini"), argv + 2));
        StationWindow window(setup);
        window.resize(1180, 700);
        window.move(40, 20);
        window.show();
        StationLine& line = window.line();
        window.startRound();
        waitFor(line, [&] {
            for (int port = 0; port < 4; ++port)
                if (line.tile(port).state != TileState::kWorking || line.tile(port).percent < 30) return false;
            return true;
        });
        ok = shoot(folder, QStringLiteral("station-during.png")) && ok;
        if (line.busy()) waitFor(line);
        ok = shoot(folder, QStringLiteral("station-after.png")) && ok;
    }
    QFile::remove(dir.filePath(QStringLiteral("serial.txt")));
    QFile::remove(dir.filePath(QStringLiteral("serial.txt.journal")));
    {
        // Rounds begin at 08:00 of today and move on 17 minutes each.
        QDateTime start = QDateTime::currentDateTime();
        start.setTime(QTime(8, 2));
        qint64 shift = start.toMSecsSinceEpoch();
        setup.clock = [&shift] { return StationLine::Clock::time_point(std::chrono::milliseconds(shift)); };
        setup.portMap = ComPortMap(writePortMap(dir, QStringLiteral("fast.ini"), argv + 6));
        StationWindow window(setup);
        window.resize(1180, 700);
        window.move(40, 20);
        window.show();
        for (int round = 0; round < 5; ++round) {
            window.startRound();
            waitFor(window.line());
            shift += 17 * 60 * 1000;
        }
        ok = shoot(folder, QStringLiteral("station-chart.png")) && ok;
    }
    return ok ? 0 : 1;
}
