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
#include "chipdb/chipdbconvert.h"
#include "files/filesystem.h"
#include "image/intelhexfile.h"
#include "session/chipsession.h"
#include "session/imagefiles.h"
#include "text/operatormessages.h"

namespace {
class SilentMessages : public OperatorMessages {
public:
    void inform(Title, std::string_view) override {}
    bool confirm(Title, std::string_view) override { return true; }
};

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
    std::vector<ChipRecord> records;
    if (!readChipRecords(platformFileSystem(), BRISEL_SOURCE_DIR "/data/DataChip.cfg", records).ok()) return 1;
    const auto chip = std::find_if(records.begin(), records.end(),
                                   [](const ChipRecord& r) { return r.ChipName == "PIC16F877A"; });
    ChipSession session;
    if (chip == records.end() || !session.applyChip(*chip).empty()) return 1;
    IntelHexFile codec;
    SilentMessages messages;
    ImageFiles files(session, codec, messages);
    if (!files.LoadHexImage(BRISEL_SOURCE_DIR "/data/demo/blink16f877a.hex").ok) return 1;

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
