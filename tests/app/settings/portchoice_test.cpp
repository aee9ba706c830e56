// The serial device list of the settings dialog and the window's message
// for a port that will not open: a folder tree plays the machine's USB
// adapters. Picking an adapter maps the port to it by its stable name;
// leaving the list alone writes nothing; a missing device is named in the
// message after its usual three lines, with those there are.

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>

#include "app/mainwindow/mainwindow.h"
#include "app/settings/portdevicebox.h"
#include "app/settings/settingsdialog.h"
#include "fakeserialtree.h"
#include "qt/qtext.h"
#include "scratchstart.h"
#include "scriptedseams.h"
#include "session/staterecord.h"

namespace fs = std::filesystem;

namespace {
QStringList items(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts << box.itemText(i);
    return texts;
}

QString mapped(const ComPortMap& map, int number) { return map.devicePath(QStringLiteral("COM%1").arg(number)); }
}  // namespace

class PortChoiceTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    JobOptionsStore jobStore() const { return JobOptionsStore(path("settings.ini")); }
    // Every port leads to "none" in the scratch folder.
    ComPortMap emptyMap() const {
        const ComPortMap map(path("ports.ini"));
        for (int n = 1; n <= ComPortMap::kPortCount; ++n) map.setDevicePath(n, path("none"));
        return map;
    }

private slots:
    void pickingAnAdapterMapsThePortByItsStableName() {
        FakeSerialTree machine(path("machine").toStdString());
        const FakeSerialTree::UsbAdapter ftdi;
        machine.plugIn(ftdi);
        machine.plugIn(FakeSerialTree::cp2102("ttyUSB1", "1-2"));
        const ComPortMap map = emptyMap();
        const QString stable = QString::fromStdString(
            (machine.root() / "dev/serial/by-id" / FakeSerialTree::byIdName(ftdi)).string());

        QWidget owner;
        OperatorSettings settings = OperatorSettings::defaults();
        std::vector<int> opened;
        ScriptedMessages messages;
        JobOptions jobs;
        SettingsDialog dialog(settings, jobs, jobStore(), [&](int n) { opened.push_back(n); return true; }, messages,
                          &owner, map);
        dialog.deviceBox->setRoots(machine.roots());
        dialog.ShowSettings();
        QCOMPARE(items(*dialog.deviceBox),
                 (QStringList{path("none") + QStringLiteral(" — нет устройства"),
                              QStringLiteral("FTDI FT232R USB UART (A10K3XYZ)"),
                              QStringLiteral("Silicon Labs CP2102 USB to UART Bridge Controller (0001)")}));
        QCOMPARE(dialog.deviceBox->currentIndex(), 0);

        // "Ok" without a pick writes nothing.
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(opened, std::vector<int>{1});
        QCOMPARE(mapped(map, 1), path("none"));

        // COM2, the FTDI adapter picked: the map leads there by its stable
        // name, and the list says so the next time.
        dialog.ShowSettings();
        dialog.portNumber->setCurrentIndex(1);
        dialog.deviceBox->setCurrentIndex(1);
        emit dialog.deviceBox->activated(1);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(opened, (std::vector<int>{1, 2}));
        QCOMPARE(settings.PortNumber, 2);
        QCOMPARE(mapped(map, 2), stable);
        QCOMPARE(mapped(map, 1), path("none"));
        dialog.ShowSettings();
        QCOMPARE(dialog.deviceBox->currentText(), QStringLiteral("COM2 — FTDI FT232R USB UART (A10K3XYZ)"));
        QVERIFY(dialog.deviceBox->itemData(dialog.deviceBox->currentIndex(), Qt::ToolTipRole)
                    .toString()
                    .contains(stable));

        // Picked, then the port number changed: the pick is gone with the
        // list the new number shows.
        dialog.deviceBox->setCurrentIndex(2);
        emit dialog.deviceBox->activated(2);
        dialog.portNumber->setCurrentIndex(3);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(mapped(map, 4), path("none"));
        QCOMPARE(mapped(map, 2), stable);
    }

    // Names longer than the box: the closed box keeps both ends of the
    // current one, the open list is as wide as its longest, and each tool
    // tip (the box's for the current entry) holds the whole text.
    void longNamesStayReadable() {
        FakeSerialTree machine(path("machine3").toStdString());
        machine.plugIn({});
        machine.plugIn(FakeSerialTree::cp2102("ttyUSB1", "1-2"));
        const ComPortMap map = emptyMap();
        map.setDevicePath(1, path("a-folder-with-a-long-name-for-the-device-that-is-gone/none"));
        QWidget owner;
        OperatorSettings settings = OperatorSettings::defaults();
        ScriptedMessages messages;
        JobOptions jobs;
        SettingsDialog dialog(settings, jobs, jobStore(), [](int) { return true; }, messages, &owner, map);
        PortDeviceBox* box = dialog.deviceBox;
        box->setRoots(machine.roots());
        dialog.ShowSettings();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        const QStringList texts = items(*box);
        QCOMPARE(texts.size(), 3);
        for (int i = 0; i < box->count(); ++i)
            QVERIFY2(box->itemData(i, Qt::ToolTipRole).toString().startsWith(texts[i]), qPrintable(texts[i]));
        const QString missing = texts[0];
        QVERIFY(missing.endsWith(QStringLiteral(" — нет устройства")));
        const QString shown = box->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(shown.startsWith(missing.left(8)) && shown.endsWith(QStringLiteral("нет устройства")),
                 qPrintable(shown));
        QVERIFY(box->toolTip().startsWith(missing));
        box->setCurrentIndex(2);
        QVERIFY(box->toolTip().startsWith(texts[2]));

        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        for (int i = 0; i < box->count(); ++i) {
            const int needed = list->sizeHintForIndex(list->model()->index(i, 0)).width();
            QVERIFY2(list->viewport()->width() >= needed,
                     qPrintable(QStringLiteral("%1 < %2: %3").arg(list->viewport()->width()).arg(needed).arg(texts[i])));
        }
        box->hidePopup();
        dialog.close();
    }

    // The port map cannot be written (a folder where the file should be):
    // the dialog says so, opens nothing and stays.
    void aMapThatCannotBeWrittenOpensNothing() {
        FakeSerialTree machine(path("machine2").toStdString());
        machine.plugIn({});
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("blocked/ports.ini")));
        QWidget owner;
        OperatorSettings settings = OperatorSettings::defaults();
        std::vector<int> opened;
        ScriptedMessages messages;
        JobOptions jobs;
        SettingsDialog dialog(settings, jobs, jobStore(), [&](int n) { opened.push_back(n); return true; }, messages,
                          &owner, ComPortMap(path("blocked/ports.ini")));
        dialog.deviceBox->setRoots(machine.roots());
        dialog.ShowSettings();
        const int ftdi = dialog.deviceBox->findText(QStringLiteral("FTDI FT232R USB UART (A10K3XYZ)"));
        QVERIFY(ftdi >= 0);
        dialog.deviceBox->setCurrentIndex(ftdi);
        emit dialog.deviceBox->activated(ftdi);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QVERIFY(opened.empty());
        QCOMPARE(messages.shown.size(), size_t{1});
        QCOMPARE(messages.shown[0].title, OperatorMessages::Title::kError);
        QVERIFY(toQString(messages.shown[0].text).startsWith(QStringLiteral("Невозможно записать файл: ")));
        QVERIFY(dialog.isVisible());
        dialog.close();
    }

    // The window's first showing opens COM1, which leads to no device: the
    // usual three lines, then which device is missing.
    void aMissingDeviceIsNamedInTheWindowsMessage() {
        ScratchStart start(path("start"), emptyMap(), jobStore());
        QVERIFY(start.ready);
        {
            MainWindow form(start.seams);
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.close();
        }
        const std::vector<ScriptedMessages::Shown>& shown = start.messages.shown;
        QCOMPARE(shown.size(), size_t{1});
        const QStringList lines = toQString(shown[0].text).split(u'\r');
        QCOMPARE(lines.value(0), QStringLiteral("Порт COM1 невозможно открыть. Возможные причины:"));
        QCOMPARE(lines.value(1), QStringLiteral(" ресурс используется в другом приложении,"));
        QCOMPARE(lines.value(2), QStringLiteral(" ресурс отсутствует в конфигурации компьютера."));
        QCOMPARE(lines.value(3), QStringLiteral("Устройство ") + path("none") + QStringLiteral(" не найдено."));
        QVERIFY2(lines.size() == 5, qPrintable(lines.join(u'|')));
    }
};

QTEST_MAIN(PortChoiceTest)
#include "portchoice_test.moc"
