// The line settings the programmer device expects, read back from the
// terminal the port opened: a pseudo-terminal's slave end keeps the
// settings a real serial adapter would be given.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

#include "qt/deviceport.h"

namespace {
// A pseudo-terminal whose slave end is COM1, and the port on it.
struct PtyLine {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    QString slave;
    QTemporaryDir dir;
    DevicePort port{ComPortMap(dir.filePath(QStringLiteral("ports.ini")))};

    ~PtyLine() { closeFarEnd(); }
    bool open() {
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        slave = QString::fromLocal8Bit(ptsname(master));
        QSettings(dir.filePath(QStringLiteral("ports.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("ports/COM1"), slave);
        QString error;
        if (!port.open(error)) qWarning("%s", qPrintable(error));
        return port.connected();
    }
    // As a device program ending, or an adapter pulled out.
    void closeFarEnd() {
        if (master >= 0) ::close(master);
        master = -1;
    }
};
}  // namespace

class DevicePortLineTest : public QObject {
    Q_OBJECT
private slots:
    void opensAt19200EightNoneOneWithoutFlowControl() {
        PtyLine line;
        QVERIFY(line.open());
        DevicePort& port = line.port;

        const int fd = ::open(line.slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        termios settings{};
        QCOMPARE(tcgetattr(fd, &settings), 0);
        ::close(fd);
        port.close();

        QCOMPARE(cfgetospeed(&settings), speed_t{B19200});
        QCOMPARE(cfgetispeed(&settings), speed_t{B19200});
        QCOMPARE(settings.c_cflag & CSIZE, tcflag_t{CS8});
        QCOMPARE(settings.c_cflag & PARENB, tcflag_t{0});
        QCOMPARE(settings.c_cflag & CSTOPB, tcflag_t{0});
        QCOMPARE(settings.c_cflag & CRTSCTS, tcflag_t{0});
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t{0});
    }

    // The far end closing an idle line (a device program ending, an adapter
    // pulled) closes the port from the event loop, says so once, and a
    // new open is what brings it back.
    void aHungUpLineClosesThePortWhileIdle() {
        PtyLine line;
        DevicePort& port = line.port;
        QStringList reasons;
        port.setLostHandler([&reasons](const QString& reason) { reasons << reason; });
        QVERIFY(line.open());
        QTest::qWait(20);
        QVERIFY(reasons.isEmpty() && port.connected());

        line.closeFarEnd();
        QTRY_VERIFY(!reasons.isEmpty());
        QVERIFY(!port.connected());
        QVERIFY(port.lost());
        QTest::qWait(20);
        QCOMPARE(reasons.size(), 1);
        port.close();
        QVERIFY(!port.lost());
    }
};

QTEST_GUILESS_MAIN(DevicePortLineTest)
#include "deviceport_line_test.moc"
