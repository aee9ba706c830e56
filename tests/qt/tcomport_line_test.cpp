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

#include "qt/tcomport.h"

// Leads COM1 to a pseudo-terminal through a private port map, opens the port, and reads the
// terminal's settings through a second descriptor before anything is closed.
class TComPortLineTest : public QObject {
    Q_OBJECT
private slots:
    void opensAt19200EightNoneOneWithoutFlowControl() {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // The slave end can be opened only once it is granted and unlocked.
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(ptsname(master));

        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("ports.ini"));
        // The temporary QSettings writes the file as it is destroyed at the end of this statement,
        // before the map is used.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), slave);
        TComPort port{ComPortMap(ini)};
        QString error;
        QVERIFY2(port.open(error), qPrintable(error));

        const int fd = ::open(slave.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        termios settings{};
        // Settings belong to the terminal, not to a descriptor, so this one sees what the port
        // set. The copy outlives both ends.
        QCOMPARE(tcgetattr(fd, &settings), 0);
        ::close(fd);
        port.close();
        ::close(master);

        QCOMPARE(cfgetospeed(&settings), speed_t{B19200});
        QCOMPARE(cfgetispeed(&settings), speed_t{B19200});
        // CSIZE masks a field of several bits, so the whole field is compared with CS8.
        QCOMPARE(settings.c_cflag & CSIZE, tcflag_t{CS8});
        QCOMPARE(settings.c_cflag & PARENB, tcflag_t{0});
        QCOMPARE(settings.c_cflag & CSTOPB, tcflag_t{0});
        QCOMPARE(settings.c_cflag & CRTSCTS, tcflag_t{0});
        QCOMPARE(settings.c_iflag & (IXON | IXOFF), tcflag_t{0});
    }
};

QTEST_GUILESS_MAIN(TComPortLineTest)
#include "tcomport_line_test.moc"
