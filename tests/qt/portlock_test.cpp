// One owner for a device, whatever its name: a pseudo-terminal reached
// under two names, its /dev/pts path and a symbolic link to it, by two
// processes, this one and a helper (the kernel's record lock never keeps
// out the process that holds it): portholder, which opens it as the
// program does, or lockholder, which takes only its lock. Run as root, a
// second open succeeds and meets the record lock; run as any other user,
// the holder's exclusive mode refuses the open and the holder comes from
// the kernel's lock table. Both ways must name the holder.

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "childprocess.h"
#include "qt/deviceport.h"
#include "system/portlock.h"

namespace {
// A pseudo-terminal whose slave end also answers to dir/com1. The master
// stays open with the object, so the slave keeps its number.
class Pty {
public:
    Pty() {
        m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) return;
        m_pts = QString::fromLocal8Bit(ptsname(m_master));
        m_link = m_dir.filePath(QStringLiteral("com1"));
        m_ready = m_dir.isValid() && ::symlink(m_pts.toLocal8Bit().constData(), m_link.toLocal8Bit().constData()) == 0;
    }
    ~Pty() {
        if (m_master >= 0) ::close(m_master);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ready() const { return m_ready; }
    const QString& pts() const { return m_pts; }
    // "pts" or "link".
    QString path(const QString& name) const { return name == QStringLiteral("pts") ? m_pts : m_link; }

    // A port of this process whose COM1 is path.
    std::unique_ptr<DevicePort> port(const QString& path) {
        const QString ini = m_dir.filePath(QStringLiteral("ports-%1.ini").arg(++m_maps));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), path);
        return std::make_unique<DevicePort>(ComPortMap(ini));
    }

private:
    QTemporaryDir m_dir;
    int m_master = -1;
    QString m_pts;
    QString m_link;
    int m_maps = 0;
    bool m_ready = false;
};

// A helper's one line (holderreport.h), split at its tabs.
struct Report {
    QString state;  // "open", "busy" or "failed"
    qint64 pid = 0;
    QString program;
    QString message;
};

// "port": the portholder helper, which opens the device as the program
// does; "lock": the lockholder helper, which takes only its PortLock.
class Helper {
public:
    Helper(std::string_view mode, const QString& path)
        : m_program(mode == "lock" ? QStringLiteral("lockholder") : QStringLiteral("portholder")),
          m_process({mode == "lock" ? BRISEL_LOCKHOLDER_PATH : BRISEL_PORTHOLDER_PATH, path.toLocal8Bit().toStdString()},
                    ChildProcess::Stream::kStdout) {
        const QStringList fields = QString::fromLocal8Bit(m_process.lineContaining("")).split(u'\t');
        m_report.state = fields.value(0);
        if (m_report.state == QStringLiteral("open")) {
            m_report.pid = fields.value(1).toLongLong();
        } else if (m_report.state == QStringLiteral("busy")) {
            m_report.pid = fields.value(1).toLongLong();
            m_report.program = fields.value(2);
            m_report.message = fields.value(3);
        } else {
            m_report.message = fields.value(1);
        }
    }
    const Report& report() const { return m_report; }
    // The name the kernel keeps of the helper, as a holder is reported.
    const QString& program() const { return m_program; }

private:
    QString m_program;
    ChildProcess m_process;
    Report m_report;
};

// The name the kernel keeps of this test program (/proc/PID/comm), as a
// holder is reported: the executable's name cut to 15 characters.
QString ownProgram() { return QCoreApplication::applicationName().left(15); }
}  // namespace

class PortLockTest : public QObject {
    Q_OBJECT
private slots:
    // Who holds, by which name and how; who asks, by which name. The asker
    // is refused and told the holder's process id and program, and the
    // device behind the name it gave.
    void secondOwnerIsToldTheHolder_data() {
        QTest::addColumn<QString>("holder");  // "helper port", "helper lock" or "this"
        QTest::addColumn<QString>("holderName");
        QTest::addColumn<QString>("askerName");
        QTest::newRow("helper's port by link, asked by pts") << "helper port" << "link" << "pts";
        QTest::newRow("helper's port by pts, asked by link") << "helper port" << "pts" << "link";
        QTest::newRow("helper's port by link, asked by link") << "helper port" << "link" << "link";
        QTest::newRow("helper's bare lock by link, asked by pts") << "helper lock" << "link" << "pts";
        QTest::newRow("this port by link, helper asks by pts") << "this" << "link" << "pts";
        QTest::newRow("this port by pts, helper asks by link") << "this" << "pts" << "link";
    }
    void secondOwnerIsToldTheHolder() {
        QFETCH(QString, holder);
        QFETCH(QString, holderName);
        QFETCH(QString, askerName);
        Pty pty;
        QVERIFY(pty.ready());

        if (holder == QStringLiteral("this")) {
            auto mine = pty.port(pty.path(holderName));
            QString error;
            QVERIFY2(mine->open(error), qPrintable(error));
            const Helper asker("port", pty.path(askerName));
            QCOMPARE(asker.report().state, QStringLiteral("busy"));
            QCOMPARE(asker.report().pid, qint64{::getpid()});
            QCOMPARE(asker.report().program, ownProgram());
            QVERIFY2(asker.report().message.contains(pty.pts()), qPrintable(asker.report().message));
            QVERIFY(mine->connected());
            return;
        }

        const Helper owner(holder == QStringLiteral("helper port") ? "port" : "lock", pty.path(holderName));
        QCOMPARE(owner.report().state, QStringLiteral("open"));
        auto asker = pty.port(pty.path(askerName));
        QString error;
        QVERIFY(!asker->open(error));
        QVERIFY(!asker->connected());
        QVERIFY2(asker->holder().has_value(), qPrintable(error));
        QCOMPARE(qint64{asker->holder()->pid}, owner.report().pid);
        QCOMPARE(QString::fromStdString(asker->holder()->program), owner.program());
        QCOMPARE(QString::fromStdString(asker->holder()->device), pty.pts());
        const QString expected =
            QStringLiteral("is in use by process %1 (%2)").arg(owner.report().pid).arg(owner.program());
        QVERIFY2(error.contains(expected) && error.contains(pty.pts()), qPrintable(error));
        // The kernel's lock table says the same under either name, also
        // to root, whose opens the exclusive mode does not refuse.
        for (const char* name : {"pts", "link"}) {
            const auto listed = PortLock::holderOf(pty.path(QString::fromLatin1(name)).toStdString());
            QVERIFY(listed.has_value());
            QCOMPARE(qint64{listed->pid}, owner.report().pid);
        }
    }

    // The lock goes with its owner: the owner ending, killed with its lock
    // alone or closing its port at exit, frees the device for the other
    // name.
    void holderEndingFreesTheDevice_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("killed, holding the bare lock") << "lock";
        QTest::newRow("ending, closing its port") << "port";
    }
    void holderEndingFreesTheDevice() {
        QFETCH(QString, mode);
        Pty pty;
        QVERIFY(pty.ready());
        auto owner = std::make_unique<Helper>(qPrintable(mode), pty.path(QStringLiteral("link")));
        QCOMPARE(owner->report().state, QStringLiteral("open"));
        auto mine = pty.port(pty.pts());
        QString error;
        QVERIFY(!mine->open(error));
        QVERIFY(mine->holder().has_value());
        owner.reset();  // terminated and waited for
        QVERIFY2(mine->open(error), qPrintable(error));
        QVERIFY(!mine->holder().has_value());
    }

    // Closing the port frees the device for another process, and the same
    // port, or another name of it, opens again in this one.
    void closingFreesTheDevice() {
        Pty pty;
        QVERIFY(pty.ready());
        auto mine = pty.port(pty.path(QStringLiteral("link")));
        QString error;
        QVERIFY2(mine->open(error), qPrintable(error));
        mine->close();
        {
            const Helper other("port", pty.pts());
            QCOMPARE(other.report().state, QStringLiteral("open"));
        }
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(mine->open(error), qPrintable(error));
            mine->close();
        }
        auto byPts = pty.port(pty.pts());
        QVERIFY2(byPts->open(error), qPrintable(error));
        const Helper asker("port", pty.path(QStringLiteral("link")));
        QCOMPARE(asker.report().state, QStringLiteral("busy"));
        QCOMPARE(asker.report().pid, qint64{::getpid()});
    }

    // A second port of this process on the same device is refused too, and
    // its refusal leaves the first one's lock in force: a record lock drops
    // when the process closes any descriptor of the device.
    void secondPortOfThisProcessIsRefused() {
        Pty pty;
        QVERIFY(pty.ready());
        auto first = pty.port(pty.path(QStringLiteral("link")));
        auto second = pty.port(pty.pts());
        QString error;
        QVERIFY2(first->open(error), qPrintable(error));
        QVERIFY(!second->open(error));
        QVERIFY(second->holder().has_value());
        QCOMPARE(qint64{second->holder()->pid}, qint64{::getpid()});
        {
            const Helper asker("port", pty.pts());
            QCOMPARE(asker.report().state, QStringLiteral("busy"));
            QCOMPARE(asker.report().pid, qint64{::getpid()});
        }
        first->close();
        QVERIFY2(second->open(error), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(PortLockTest)
#include "portlock_test.moc"
