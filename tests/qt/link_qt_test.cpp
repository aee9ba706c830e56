// The Qt side of the device link: the port name map, the serial port on a
// pseudo-terminal to the devsim program, and the debug window.

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/debug/debugwindow.h"
#include "childprocess.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "link/linktexts.h"
#include "link/steadylinkclock.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/deviceport.h"

class LinkQtTest : public QObject {
    Q_OBJECT

private:
    // devsim on a pseudo-terminal reachable as COM3 through a private map.
    struct Device {
        explicit Device(const QTemporaryDir& dir, std::vector<std::string> options = {})
            : ini(dir.filePath(QStringLiteral("ports.ini"))),
              process(arguments(dir, std::move(options)), ChildProcess::Stream::kStdout) {
            ready = process.started() && !process.lineContaining("").empty();
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("ports/COM3"), dir.filePath(QStringLiteral("com3")));
        }
        static std::vector<std::string> arguments(const QTemporaryDir& dir, std::vector<std::string> options) {
            std::vector<std::string> all{BRISEL_DEVSIM_PATH, "--link", dir.filePath(QStringLiteral("com3")).toStdString()};
            all.insert(all.end(), options.begin(), options.end());
            return all;
        }
        QString ini;
        ChildProcess process;
        bool ready = false;
    };

private slots:
    void portNamesMapToDevices() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("sub/ports.ini"));
        ComPortMap map(ini);
        const struct {
            const char* name;
            QString path;
        } cases[] = {
            {"COM1", QStringLiteral("/dev/ttyUSB0")}, {"com4", QStringLiteral("/dev/ttyUSB3")},
            {"COM5", QStringLiteral("/dev/ttyS0")},   {"COM10", QStringLiteral("/dev/ttyACM1")},
            {"COM0", QString()},                      {"COM11", QString()},
            {"COM+1", QString()},                     {"LPT1", QString()},
        };
        for (const auto& c : cases) QCOMPARE(map.devicePath(QString::fromLatin1(c.name)), c.path);

        {
            QSettings settings(ini, QSettings::IniFormat);
            settings.setValue(QStringLiteral("ports/COM2"), QStringLiteral("/tmp/brisel-com2"));
        }
        QVERIFY(map.writeDefaults());
        QCOMPARE(map.devicePath(QStringLiteral("COM2")), QStringLiteral("/tmp/brisel-com2"));
        QSettings settings(ini, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("ports"));
        QCOMPARE(settings.childKeys().size(), ComPortMap::kPortCount);
        QCOMPARE(settings.value(QStringLiteral("COM2")).toString(), QStringLiteral("/tmp/brisel-com2"));
    }

    void portTalksToTheDevice() {
        QTemporaryDir dir;
        Device device(dir);
        QVERIFY(device.ready);
        DevicePort port{ComPortMap(device.ini)};
        QVERIFY(!port.setPort(QStringLiteral("COM11")));
        QVERIFY(port.setPort(QStringLiteral("COM3")));
        QString error;
        QVERIFY2(port.open(error), qPrintable(error));
        QVERIFY(!port.setPort(QStringLiteral("COM1")));

        SteadyLinkClock clock;
        QtEventPump pump;
        LinkFlags flags;
        DeviceLink link(port, clock, pump, flags);
        // The exchanges themselves run in the shared device suite over this
        // port; here one proves the port is the one the name leads to.
        QCOMPARE(link.SendMnemonic("RequestVers", ""), std::string());
        QCOMPARE(link.AwaitAnswer().mnemonic, std::string("Version"));

        port.close();
        QVERIFY(!port.connected());
        QCOMPARE(link.SendMnemonic("test", ""), std::string(linktext::kSendPortClosed));
        QCOMPARE(link.AwaitAnswer().error, std::string(linktext::kReceivePortClosed));
    }

    void missingDeviceDoesNotOpen() {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("ports.ini"));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), dir.filePath(QStringLiteral("none")));
        DevicePort port{ComPortMap(ini)};
        QString error;
        QVERIFY(!port.open(error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!port.connected());
    }

    void cancelEndsAWaitOnASilentDevice() {
        QTemporaryDir dir;
        Device device(dir, {"--silence", "1"});
        QVERIFY(device.ready);
        DevicePort port{ComPortMap(device.ini)};
        QVERIFY(port.setPort(QStringLiteral("COM3")));
        QString error;
        QVERIFY2(port.open(error), qPrintable(error));
        SteadyLinkClock clock;
        QtEventPump pump;
        LinkFlags flags;
        DeviceLink link(port, clock, pump, flags);
        QCOMPARE(link.SendMnemonic("test", "01"), std::string());
        // The click arrives through the event loop, as the dialog's would.
        QTimer::singleShot(100, [&flags] { flags.LinkAbortFlag = 1; });
        const AwaitedAnswer answer = link.AwaitAnswer();
        QVERIFY(answer.userAbort);
        QCOMPARE(answer.error, std::string());
    }

    void debugWindowLevels() {
        LinkFlags flags;
        DebugWindow window(flags);
        QSignalSpy shown(&window, &DebugWindow::shownChanged);
        QCOMPARE(window.windowTitle(), QStringLiteral("Отладочное Окно"));

        window.ShowDebugWindow();
        QCOMPARE(flags.DebugLevel, 1);
        QCOMPARE(window.levelBox->currentText(), QStringLiteral("Уровень 1"));
        window.levelBox->setCurrentIndex(1);
        emit window.levelBox->activated(1);
        QCOMPARE(flags.DebugLevel, 2);
        window.close();
        QCOMPARE(flags.DebugLevel, 0);

        // Reopened after level 2: level 1 again, shown as such.
        window.ShowDebugWindow();
        QCOMPARE(flags.DebugLevel, 1);
        QCOMPARE(window.levelBox->currentIndex(), 0);
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1).at(0).toBool(), false);
    }

    void debugWindowShowsTheTraffic() {
        LinkFlags flags;
        DebugWindow window(flags);
        SimulatedClock clock;
        SimulatedLine port(clock);
        FakePump pump;
        DeviceLink link(port, clock, pump, flags);
        link.setLogSink(&window);

        QCOMPARE(link.SendMnemonic("stop", ""), std::string());
        QVERIFY(window.traffic->toPlainText().isEmpty());

        window.ShowDebugWindow();
        QCOMPARE(link.SendMnemonic("continue", ""), std::string());
        port.deliver(hexBytes("00FF1B00233E"));
        QCOMPARE(link.AwaitAnswer().mnemonic, std::string("Stop"));
        emit window.levelBox->activated(1);
        QCOMPARE(link.SendMnemonic("stop", ""), std::string());
        QCOMPARE(window.traffic->toPlainText(),
                 QStringLiteral("прд: 1B01240343\nпрм: 00FF1B00233E\nпрд: к.ф.=23 д="));

        window.close();
        QCOMPARE(link.SendMnemonic("stop", ""), std::string());
        window.ShowDebugWindow();
        QCOMPARE(window.traffic->document()->blockCount(), 3);
        QTest::mouseClick(window.clearButton, Qt::LeftButton);
        QVERIFY(window.traffic->toPlainText().isEmpty());
    }
};

QTEST_MAIN(LinkQtTest)
#include "link_qt_test.moc"
