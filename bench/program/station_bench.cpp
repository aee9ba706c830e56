// The production station window programming the demo image on the starter
// PIC16F877A (a unit: program, then verify) on four devsim programmers at
// once, beside one of them alone: the time of the four-tile round over the
// one-tile round (goal: at most 1.15), each the best of a few rounds. The
// devsim links are the arguments; the window runs offscreen with its tiles
// painted as they change, as an operator would see it.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "app/station/stationwindow.h"
#include "session/chipsession.h"
#include "starterdemo.h"

namespace {
// Seconds of one round on the tiles switched on, or negative when a tile
// did not pass.
double round(StationWindow& window, int tiles) {
    StationLine& line = window.line();
    for (int port = 0; port < line.tileCount(); ++port) line.setOn(port, port < tiles);
    QEventLoop loop;
    QObject::connect(&line, &StationLine::idle, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    window.startRound();
    loop.exec();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    for (int port = 0; port < tiles; ++port)
        if (line.tile(port).state != TileState::kPassed) {
            std::fprintf(stderr, "COM%d: %s\n", port + 1, qPrintable(line.tile(port).redLine));
            return -1;
        }
    return seconds;
}
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: station_bench LINK1 LINK2 LINK3 LINK4\n");
        return 2;
    }
    ChipSession session;
    if (!loadStarterDemo(session)) return 1;
    SilentMessages messages;

    QTemporaryDir dir;
    const QString ports = dir.filePath(QStringLiteral("ports.ini"));
    {
        QSettings map(ports, QSettings::IniFormat);
        for (int n = 1; n <= 4; ++n) map.setValue(QStringLiteral("ports/COM%1").arg(n), QString::fromLocal8Bit(argv[n]));
    }
    StationWindow::Setup setup;
    setup.session = &session;
    setup.settingsIni = dir.filePath(QStringLiteral("settings.ini"));
    setup.portMap = ComPortMap(ports);
    setup.messages = &messages;
    StationWindow window(setup);
    window.show();

    double one = 1e9;
    double four = 1e9;
    for (int i = 0; i < 3; ++i) {
        const double a = round(window, 1);
        const double b = round(window, 4);
        if (a < 0 || b < 0) return 1;
        one = std::min(one, a);
        four = std::min(four, b);
    }
    std::printf("4 tiles in the window / 1 tile: %.2f\n", four / one);
    return 0;
}
