// Operator mode: the program opens straight into the production station
// with the chip of the state file and the image the settings fix, the main
// window hidden and its configuration read-only; leaving takes the level-1
// password. Without the setting nothing of it happens.

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>

#include "app/mainwindow/mainwindow.h"
#include "app/password/passworddialog.h"
#include "app/station/stationwindow.h"
#include "chipselection.h"
#include "scratchstart.h"
#include "text/cp1251.h"

class OperatorModeTest : public QObject {
    Q_OBJECT

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;

private slots:
    void withoutTheSettingTheWindowStartsAsAlways() {
        const QString settings = path(QStringLiteral("plain/settings.ini"));
        ScratchStart start(path(QStringLiteral("plain")), ComPortMap(path(QStringLiteral("plain/ports.ini"))),
                           JobOptionsStore(settings));
        QVERIFY(start.ready);
        MainWindow form(start.seams);
        form.show();
        form.enterOperatorModeIfSet();
        QVERIFY(form.isVisible());
        QVERIFY(form.stationWindow() == nullptr);
        QVERIFY(!QFile::exists(settings));
        form.close();
    }

    // Opened from the menu, the station holds the programmers: the main
    // window's device commands say so instead of reaching for them, and
    // closing the station needs no password.
    void whileTheStationIsOpenTheMainWindowLeavesTheProgrammersAlone() {
        const QString folder = path(QStringLiteral("menu"));
        ScratchStart start(folder, ComPortMap(folder + QStringLiteral("/ports.ini")),
                           JobOptionsStore(folder + QStringLiteral("/settings.ini")));
        QVERIFY(start.ready);
        MainWindow form(start.seams);
        form.show();
        form.findChild<QAction*>(QStringLiteral("stationItem"))->trigger();
        QPointer<StationWindow> station = form.stationWindow();
        QVERIFY(station && station->isVisible());
        const std::size_t boxes = start.messages.shown.size();
        form.runDeviceCommand(JobRequest{JobKind::kRead, 0, {}});
        QCOMPARE(start.messages.shown.size(), boxes + 1);
        QVERIFY(QString::fromStdString(cp1251::toUtf8(start.messages.shown.back().text)).contains(QStringLiteral("Производство")));
        QVERIFY(station->close());
        QTRY_VERIFY(station.isNull());
        QVERIFY(form.stationWindow() == nullptr);
        QVERIFY(form.isVisible());
        form.close();
    }

    void theStationIsAllAndOnlyLevelOneLeavesIt() {
        const QString folder = path(QStringLiteral("line"));
        const QString settings = folder + QStringLiteral("/settings.ini");
        const QString image = QStringLiteral(BRISEL_SOURCE_DIR "/data/demo/blink16f877a.hex");
        ScratchStart start(folder, ComPortMap(folder + QStringLiteral("/ports.ini")), JobOptionsStore(settings));
        QVERIFY(start.ready);
        {
            // An earlier session left PIC16F877A in the state file.
            MainWindow form(start.seams);
            form.show();
            selectChip(form, QStringLiteral("PIC16"), QStringLiteral("PIC16F877A"));
            form.close();
        }
        {
            QSettings station(settings, QSettings::IniFormat);
            station.setValue(QStringLiteral("station/OperatorMode"), true);
            station.setValue(QStringLiteral("station/Image"), image);
        }
        std::deque<std::optional<std::string>> entries{std::string("wrong"), std::nullopt, std::string("QuillBrookFen")};
        start.seams.operatorModeEntry = [&entries] {
            std::optional<std::string> entry = entries.front();
            entries.pop_front();
            return entry;
        };
        MainWindow form(start.seams);
        form.passwordDialog()->setPasswordStore(PasswordStore(folder + QStringLiteral("/access.ini")));
        form.show();
        form.enterOperatorModeIfSet();
        QVERIFY(!form.isVisible());
        QPointer<StationWindow> station = form.stationWindow();
        QVERIFY(station && station->isVisible());
        QCOMPARE(form.currentImageFile(), cp1251::fromUtf8Lossy(image.toStdString()));
        QVERIFY(station->chipLabel->text().contains(QStringLiteral("PIC16F877A")));
        QVERIFY(station->imageLabel->text().contains(QStringLiteral("blink16f877a.hex")));
        QGroupBox* config = form.findChild<QGroupBox*>(QStringLiteral("configBox"));
        QVERIFY(!config->isEnabled());

        // A wrong password, then "Отмена": the station stays. (The boxes
        // before are the start-ups' words on a port with no device.)
        const std::size_t boxes = start.messages.shown.size();
        QVERIFY(!station->close());
        QVERIFY(station->isVisible());
        QCOMPARE(start.messages.shown.size(), boxes + 1);
        QCOMPARE(QString::fromStdString(cp1251::toUtf8(start.messages.shown.back().text)), QStringLiteral("Неверный пароль."));
        QVERIFY(!station->close());
        QVERIFY(station->isVisible());
        // Level 1 (entries in any case): the main window is back, editable.
        QVERIFY(station->close());
        QTRY_VERIFY(station.isNull());
        QVERIFY(form.stationWindow() == nullptr);
        QVERIFY(form.isVisible());
        QVERIFY(config->isEnabled());
        QCOMPARE(start.messages.shown.size(), boxes + 1);
        form.close();
    }
};

QTEST_MAIN(OperatorModeTest)
#include "operatormode_test.moc"
