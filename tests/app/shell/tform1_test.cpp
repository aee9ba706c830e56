#include <QStatusBar>
#include <QtTest>

#include "app/tform1.h"

class TForm1Test : public QObject {
    Q_OBJECT
private slots:
    void showsTheProgramCaptionAndVersion() {
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("Терминальное ПО Brisel18"));
        QVERIFY(form.findChild<QStatusBar*>() != nullptr);
        if (const QByteArray shot = qgetenv("BRISEL_SCREENSHOT_DIR"); !shot.isEmpty())
            form.grab().save(QString::fromLocal8Bit(shot) + "/tform1.png");
    }
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
