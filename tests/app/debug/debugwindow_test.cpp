// The debug window as the operator meets it: on the screen wherever it
// would open, and the reason a device went in Russian.

#include "app/debug/debugwindow.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "app/mainwindow/mainwindow.h"
#include "app/windowing/screenplacement.h"
#include "pseudoterminal.h"
#include "scratchstart.h"

// Drives real windows through Qt Test. One test shows a debug window for owners and earlier
// positions near the screen's edges and checks its rectangle, title bar included, against the
// available area. The other opens the main window on a pseudo-terminal, hangs that up and reads
// what the debug window logged. The second alone needs the temporary directory, for its port map,
// start folder and settings, so nothing passes between the two.
class DebugWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private slots:
    void staysOnTheScreen() {
        QWidget owner;
        const QRect available = owner.screen()->availableGeometry();
        const struct {
            const char* name;
            QRect owner;  // client area
            QRect left;   // where the operator left the window; empty: never shown
        } cases[] = {
            {"first showing, owner low on the screen", {available.left() + 40, available.bottom() - 150, 500, 300}, {}},
            {"left below the bottom edge",
             {available.left() + 40, available.top() + 40, 500, 300},
             {available.left() + 100, available.bottom() - 60, 373, 277}},
            {"left past the right edge",
             {available.left() + 40, available.top() + 40, 500, 300},
             {available.right() - 100, available.top() + 100, 373, 277}},
            {"left above the top edge",
             {available.left() + 40, available.top() + 40, 500, 300},
             {available.left() + 100, available.top() - 200, 373, 277}},
            {"taller than the screen",
             {available.left() + 40, available.top() + 40, 500, 300},
             {available.left(), available.top() + 40, 373, available.height() + 200}},
        };
        for (const auto& c : cases) {
            owner.setGeometry(c.owner);
            owner.show();
            LinkFlags flags;
            DebugWindow window(flags, &owner);
            // The window has a parent; as a top-level window its geometry is in screen
            // coordinates, like the rectangles of the table.
            window.setWindowFlag(Qt::Window);
            // Shown and closed once, then moved, the window stands where an operator left it. The
            // empty rectangle of the first row skips this, so that row tests the very first
            // showing.
            if (!c.left.isEmpty()) {
                window.ShowDebugWindow();
                window.close();
                window.setGeometry(c.left);
            }
            window.ShowDebugWindow();
            QVERIFY2(QTest::qWaitForWindowExposed(&window), c.name);
            // geometry() leaves out the frame, so the top edge is raised by the title bar: a
            // window at y 100 with a 30 pixel title counts from y 70. Without this a title bar
            // lost above the screen would pass.
            const QRect framed = window.geometry().adjusted(0, -titleHeight(window), 0, 0);
            QVERIFY2(available.contains(framed), qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                                .arg(QString::fromLatin1(c.name))
                                                                .arg(framed.x())
                                                                .arg(framed.y())
                                                                .arg(framed.width())
                                                                .arg(framed.height())));
            window.close();
        }
    }

    // The device goes while the window is open (its program ends, its
    // adapter is pulled): the line that says so gives the reason in the
    // operator's words, not the system's English.
    void aLostDeviceIsToldInRussian() {
        PseudoTerminal device;
        QVERIFY(!device.pts().empty());
        const ComPortMap map(path("ports.ini"));
        QVERIFY(map.setDevicePath(1, QString::fromStdString(device.pts())));
        ScratchStart start(path("start"), map, JobOptionsStore(path("settings.ini")));
        QVERIFY(start.ready);
        QString traffic;
        {
            MainWindow form(start.seams);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QCOMPARE(form.statusText(1), QStringLiteral("Канал связи: COM1"));
            form.setAccessLevel(2);
            form.showDebugWindow();
            device.hangUp();
            // Polled, because the loss is noticed while events run. The log is read after the
            // status has changed.
            QTRY_COMPARE(form.statusText(1), QStringLiteral("Канал связи: Нет"));
            traffic = form.debugWindow()->traffic->toPlainText();
            form.close();
        }
        // Between the brackets no Latin letter may stand, so an English reason fails at its first
        // letter; the plus refuses an empty reason.
        const QRegularExpression russianReason(
            QStringLiteral("Связь с устройством потеряна, порт закрыт: COM1 \\([^A-Za-z()]+\\)\\."));
        QVERIFY2(russianReason.match(traffic).hasMatch(), qPrintable(traffic));
    }
};

QTEST_MAIN(DebugWindowTest)
#include "debugwindow_test.moc"
