// The production station on a floor's batch (a throw-away PostgreSQL
// cluster, scripts/floorserver.sh): the tiles take their numbers from the
// batch and the window counts the batch as the floor does; a batch of
// another image is refused before any tile runs. Skipped without a cluster.

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

#include "app/station/stationwindow.h"
#include "devsimprocess.h"
#include "floor/floorstore.h"
#include "floordatabase.h"
#include "qt/filedigest.h"
#include "scriptedseams.h"
#include "session/chipsession.h"
#include "testchip.h"
#include "text/cp1251.h"

class StationFloorTest : public QObject {
    Q_OBJECT

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;

private slots:
    void theTilesNumberTheirUnitsFromTheFloorsBatch() {
        FloorDatabase database;
        if (!database.available()) QSKIP("no PostgreSQL test cluster (BRISEL_FLOOR_TEST unset: scripts/test.sh starts one)");
        std::string error;
        std::unique_ptr<FloorStore> floor = FloorStore::initialize(database.connection(), error);
        QVERIFY2(floor, error.c_str());
        const QString image = path(QStringLiteral("lot.hex"));
        {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(":02000000283FA9\n:00000001FF\n");
        }
        FloorBatch batch;
        batch.name = "LOT-7";
        batch.chip = "PIC16/PIC16F877A";
        batch.imageSha256 = fileSha256(image);
        batch.stamp = {0xC0, SerialFormat::kRetlw, 4};
        batch.first = 500;
        batch.last = 599;
        QVERIFY2(floor->createBatch(batch, error), error.c_str());

        std::vector<std::unique_ptr<DevsimProcess>> devsims;
        {
            QSettings map(path(QStringLiteral("ports.ini")), QSettings::IniFormat);
            QSettings settings(path(QStringLiteral("settings.ini")), QSettings::IniFormat);
            for (int n = 1; n <= 2; ++n) {
                const QString link = path(QStringLiteral("p%1").arg(n));
                devsims.push_back(std::make_unique<DevsimProcess>(
                    std::vector<std::string>{"--link", link.toStdString(), "--no-line-time"}));
                QVERIFY(!devsims.back()->slavePath().empty());
                map.setValue(QStringLiteral("ports/COM%1").arg(n), link);
            }
            settings.setValue(QStringLiteral("floor/Connection"), QString::fromStdString(database.connection()));
            settings.setValue(QStringLiteral("floor/Batch"), QStringLiteral("LOT-7"));
            settings.setValue(QStringLiteral("station/Ports"), QStringLiteral("COM1,COM2"));
        }
        ChipRecord chip = midRangeChip(200, 16);
        chip.GroupName = "PIC16";
        chip.ChipName = "PIC16F877A";
        ChipSession session;
        QVERIFY(session.applyChip(chip).empty());
        QVERIFY(session.placeData("000000283F").placed);
        ScriptedMessages messages;
        StationWindow::Setup setup;
        setup.session = &session;
        setup.imageFile = image;
        setup.settingsIni = path(QStringLiteral("settings.ini"));
        setup.portMap = ComPortMap(path(QStringLiteral("ports.ini")));
        setup.messages = &messages;
        {
            StationWindow window(setup);
            QVERIFY2(window.refusal().empty(), cp1251::toUtf8(window.refusal()).c_str());
            QVERIFY(window.batchLabel->text().contains(QStringLiteral("LOT-7")));
            window.startRound();
            QTRY_VERIFY_WITH_TIMEOUT(!window.line().busy(), 30000);
            std::set<std::uint64_t> numbers;
            for (int port = 0; port < 2; ++port) {
                QCOMPARE(int(window.line().tile(port).state), int(TileState::kPassed));
                numbers.insert(window.line().tile(port).serial.value_or(0));
            }
            QCOMPARE(numbers, (std::set<std::uint64_t>{500, 501}));
            const std::optional<FloorTally> tally = floor->tally("LOT-7", error);
            QVERIFY2(tally, error.c_str());
            QCOMPARE(tally->passed, std::uint64_t{2});
            QVERIFY(window.batchCountLabel->text().contains(QStringLiteral("годных 2, брак 0, всего 2")));
        }

        // Another image is not this batch's: nothing runs.
        setup.imageFile = QStringLiteral(BRISEL_SOURCE_DIR "/data/demo/blink16f877a.hex");
        StationWindow other(setup);
        QVERIFY(QString::fromStdString(cp1251::toUtf8(other.refusal())).contains(QStringLiteral("LOT-7")));
        other.startRound();
        QVERIFY(!other.line().busy());
        QCOMPARE(messages.shown.size(), std::size_t{1});
    }
};

QTEST_MAIN(StationFloorTest)
#include "stationfloor_test.moc"
