// The window's job options in the program's own settings file: off unless
// stored, and read back as written.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "qt/joboptionsstore.h"

class JobOptionsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void offUntilStoredThenReadBack() {
        QTemporaryDir dir;
        const JobOptionsStore store(dir.filePath(QStringLiteral("settings.ini")));
        QCOMPARE(store.load(), JobOptions{});
        // The log's path as typed: Cyrillic, spaces and an INI's special
        // characters survive; an empty one goes back to no log.
        const JobOptions stored[] = {
            {true, false, "/tmp/Журнал линии 1/log;a=b, \"q\".csv"},
            {false, true, {}},
            {false, false, {}, true},
            {true, true, "relative.csv"},
        };
        for (const JobOptions& options : stored) {
            QVERIFY(store.save(options));
            QCOMPARE(JobOptionsStore(store.iniPath()).load(), options);
        }
        QFile file(store.iniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("[jobs]"));
        QVERIFY(text.contains("UsedOnly=true"));
    }

    void anUnwritableFileSaysSo() {
        QTemporaryDir dir;
        // A folder where the file should be.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.ini")));
        QVERIFY(!JobOptionsStore(dir.filePath(QStringLiteral("settings.ini"))).save(JobOptions{true, true, {}, false}));
    }
};

QTEST_GUILESS_MAIN(JobOptionsStoreTest)
#include "joboptionsstore_test.moc"
