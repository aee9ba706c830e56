// The production station end to end: the window with four tiles, each tile
// in its own thread on its own devsim programmer through the program's
// serial port, the units numbered from a counter file and logged. One
// round passes on all four; in the next the third programmer hangs at the
// end of its verify and is then killed: the other three pass while it
// still hangs, its tile says "no link" with its red line, and the counts,
// the log and the batch's journal add up. The lost tile then runs alone.

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

#include "app/station/stationtile.h"
#include "app/station/stationwindow.h"
#include "devsimmemory.h"
#include "devsimprocess.h"
#include "production/csvtext.h"
#include "scriptedseams.h"
#include "session/chipsession.h"
#include "testchip.h"

namespace {
constexpr int kTiles = 4;
constexpr int kPatience = 60000;  // ms; a tile that hangs waits out the link's own time-outs

// The log's lines after its header, each as its fields.
std::vector<std::vector<std::string>> logRows(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    std::vector<std::vector<std::string>> rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty()) rows.push_back(csvFields(line.toStdString()));
    }
    return rows;
}
}  // namespace

class StationWindowTest : public QObject {
    Q_OBJECT

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void plug(int n, const std::vector<std::string>& faults = {}) {
        std::vector<std::string> args{"--link", path(QStringLiteral("p%1").arg(n)).toStdString(), "--memory",
                                      path(QStringLiteral("p%1.hex").arg(n)).toStdString(), "--no-line-time"};
        args.insert(args.end(), faults.begin(), faults.end());
        m_devsims[static_cast<std::size_t>(n - 1)] = std::make_unique<DevsimProcess>(args);
        QVERIFY(!m_devsims[static_cast<std::size_t>(n - 1)]->slavePath().empty());
    }
    TileView tile(StationWindow& window, int n) { return window.line().tile(window.portOf(n - 1)); }
    std::optional<unsigned> word(int n, unsigned address) {
        return memoryWord(path(QStringLiteral("p%1.hex").arg(n)).toStdString(), address);
    }

    QTemporaryDir m_dir;
    std::array<std::unique_ptr<DevsimProcess>, kTiles> m_devsims;

private slots:
    void aLostProgrammerFailsAloneAndEverythingAddsUp() {
        QVERIFY(m_dir.isValid());
        // The third programmer hangs once the host has every word of its
        // second read: the verify of the second round's unit.
        for (int n = 1; n <= kTiles; ++n)
            plug(n, n == 3 ? std::vector<std::string>{"--hang-at-read-end", "2"} : std::vector<std::string>{});
        const QString ports = path(QStringLiteral("ports.ini"));
        const QString settings = path(QStringLiteral("settings.ini"));
        {
            QSettings map(ports, QSettings::IniFormat);
            for (int n = 1; n <= kTiles; ++n) map.setValue(QStringLiteral("ports/COM%1").arg(n), path(QStringLiteral("p%1").arg(n)));
            QSettings production(settings, QSettings::IniFormat);
            production.setValue(QStringLiteral("production/SerialFile"), path(QStringLiteral("serial.txt")));
            production.setValue(QStringLiteral("production/SerialAt"), QStringLiteral("C0h"));
            production.setValue(QStringLiteral("production/SerialFirst"), QStringLiteral("1000"));
            production.setValue(QStringLiteral("station/Ports"), QStringLiteral("COM1,COM2,COM3,COM4"));
        }
        ChipSession session;
        QVERIFY(session.applyChip(midRangeChip(200, 16)).empty());
        QVERIFY(session.placeData("000000283F30FF0086").placed);

        ScriptedMessages messages;
        StationWindow::Setup setup;
        setup.session = &session;
        setup.jobOptions.logFile = path(QStringLiteral("units.csv")).toStdString();
        setup.settingsIni = settings;
        setup.portMap = ComPortMap(ports);
        setup.messages = &messages;
        StationWindow window(setup);
        window.show();
        QVERIFY(window.refusal().empty());
        QCOMPARE(static_cast<int>(window.tiles().size()), kTiles);

        // Round one: every tile passes, each unit with a number of its own
        // stamped as RETLWs at C0h.
        window.startRound();
        QTRY_VERIFY_WITH_TIMEOUT(!window.line().busy(), kPatience);
        std::set<std::uint64_t> serials;
        for (int n = 1; n <= kTiles; ++n) {
            const TileView view = tile(window, n);
            QCOMPARE(int(view.state), int(TileState::kPassed));
            QVERIFY(view.serial);
            serials.insert(*view.serial);
            QCOMPARE(word(n, 0xC3), std::optional<unsigned>(0x3400 | (*view.serial & 0xFF)));
        }
        QCOMPARE(serials, (std::set<std::uint64_t>{1000, 1001, 1002, 1003}));
        QCOMPARE(window.line().tally().shift(), (UnitCount{4, 0}));

        // Round two: the third programmer hangs; the others pass while it does.
        window.startRound();
        QVERIFY(!window.startButton->isEnabled());
        for (int n : {1, 2, 4})
            QTRY_COMPARE_WITH_TIMEOUT(int(tile(window, n).state), int(TileState::kPassed), kPatience);
        QVERIFY(m_devsims[2]->says("hanging", std::chrono::seconds(30)));
        QVERIFY(window.line().working(window.portOf(2)));
        QCOMPARE(int(tile(window, 3).state), int(TileState::kWorking));
        // Its number shows from the moment it was taken.
        QVERIFY(tile(window, 3).serial);
        QTRY_VERIFY(window.tiles()[2]->serialLabel->text().contains(QString::number(*tile(window, 3).serial)));
        // The window answers meanwhile.
        QVERIFY(window.isEnabled());
        QTRY_VERIFY(window.tiles()[0]->onBox->isEnabled());
        window.tiles()[0]->onBox->click();
        QVERIFY(!window.line().isOn(window.portOf(0)));
        window.tiles()[0]->onBox->click();

        // Pulled: its tile says so with its red line.
        m_devsims[2].reset();
        QTRY_VERIFY_WITH_TIMEOUT(!window.line().busy(), kPatience);
        const TileView lost = tile(window, 3);
        QCOMPARE(int(lost.state), int(TileState::kNoLink));
        QVERIFY(!lost.redLine.isEmpty());
        QVERIFY(window.tiles()[2]->redLabel->text() == lost.redLine);
        QVERIFY(window.tiles()[2]->rerunButton->isEnabled());
        QVERIFY(!window.tiles()[0]->rerunButton->isEnabled());
        QVERIFY(window.startButton->isEnabled());

        // The counts, the log and the journal tell the same eight units.
        QCOMPARE(window.line().tally().shift(), (UnitCount{7, 1}));
        QCOMPARE(window.line().tally().port("COM3"), (UnitCount{1, 1}));
        QCOMPARE(window.line().tally().port("COM1"), (UnitCount{2, 0}));
        const std::vector<std::vector<std::string>> rows = logRows(path(QStringLiteral("units.csv")));
        QCOMPARE(rows.size(), std::size_t{8});
        std::set<std::string> passedSerials;
        int failed = 0;
        for (const auto& row : rows) {
            if (row[5] == "pass") passedSerials.insert(row[4]);
            else {
                ++failed;
                QCOMPARE(row[1], std::string("COM3"));
                QVERIFY(!row[7].empty());
            }
        }
        QCOMPARE(failed, 1);
        QCOMPARE(passedSerials.size(), std::size_t{7});
        std::string error;
        QCOMPARE(window.line().records().batch->tally(error), (std::optional<BatchTally>{BatchTally{7, 1}}));
        QVERIFY(window.shiftLabel->text().contains(QStringLiteral("годных 7, брак 1, всего 8")));
        QVERIFY(window.batchCountLabel->text().contains(QStringLiteral("годных 7, брак 1, всего 8")));

        // Plugged in again, the lost tile runs alone; the others stay as they were.
        plug(3);
        const std::optional<std::uint64_t> firstSerial = tile(window, 1).serial;
        window.tiles()[2]->rerunButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!window.line().busy(), kPatience);
        QCOMPARE(int(tile(window, 3).state), int(TileState::kPassed));
        QCOMPARE(tile(window, 1).serial, firstSerial);
        QCOMPARE(window.line().tally().shift(), (UnitCount{8, 1}));
        QCOMPARE(logRows(path(QStringLiteral("units.csv"))).size(), std::size_t{9});
        QVERIFY(messages.shown.empty());
    }
};

QTEST_MAIN(StationWindowTest)
#include "stationwindow_test.moc"
