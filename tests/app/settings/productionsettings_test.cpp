// The "Производство" group's serial numbers and station options: shown as
// settings.ini holds them, kept there on "Ok" and not on "Отмена", and not
// written at all while the operator leaves them alone, so a settings file
// without them stays as it was.

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/settings/settingsdialog.h"
#include "scriptedseams.h"
#include "session/staterecord.h"

namespace {
// The settings dialog over its own settings.ini, port 1 chosen.
struct Dialog {
    explicit Dialog(const QString& ini)
        : dialog(settings, jobs, JobOptionsStore(ini), [](int) { return true; }, messages, &owner) {}
    OperatorSettings settings = [] {
        OperatorSettings chosen = OperatorSettings::defaults();
        chosen.PortNumber = 1;
        return chosen;
    }();
    JobOptions jobs;
    ScriptedMessages messages;
    QWidget owner;
    SettingsDialog dialog;
};

// Every control of the group changed from what a new file shows.
void fill(SettingsDialog& dialog, const QString& serialFile) {
    dialog.serialFileEdit->setText(serialFile);
    dialog.serialAtEdit->setText(QStringLiteral("7F0h"));
    dialog.serialFormatBox->setCurrentIndex(1);
    dialog.serialWordsBox->setValue(2);
    dialog.serialFirstEdit->setText(QStringLiteral("1000"));
    dialog.startKeyEdit->setKeySequence(QKeySequence(Qt::Key_F12));
    dialog.operatorModeBox->setChecked(true);
}
}  // namespace

class ProductionSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void theGroupKeepsToSettingsIniAndOnlyWhenChanged() {
        const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
        const ProductionSettingsStore store(ini);
        Dialog shown(ini);
        SettingsDialog& dialog = shown.dialog;
        const ScriptedMessages& messages = shown.messages;

        dialog.ShowSettings();
        QCOMPARE(dialog.serialFormatBox->currentText(), QStringLiteral("retlw"));
        QCOMPARE(dialog.serialWordsBox->value(), 4);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        const QStringList groups = QSettings(ini, QSettings::IniFormat).childGroups();
        QVERIFY(!groups.contains(QStringLiteral("production")));
        QVERIFY(!groups.contains(QStringLiteral("station")));

        dialog.setImageFile(QStringLiteral("/line/firmware.hex"));
        dialog.ShowSettings();
        fill(dialog, QStringLiteral("serial.txt"));
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QCOMPARE(store.production(), ProductionSettings{});
        QCOMPARE(store.station(), StationSettings{});

        dialog.ShowSettings();
        QVERIFY(dialog.serialFileEdit->text().isEmpty());
        fill(dialog, QStringLiteral(" serial.txt "));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        const ProductionSettings production{QDir::current().absoluteFilePath(QStringLiteral("serial.txt")),
                                            {"7F0h", "raw", "2"},
                                            QStringLiteral("1000"),
                                            {},
                                            {}};
        QCOMPARE(store.production(), production);
        const StationSettings station{{}, QStringLiteral("F12"), true, QStringLiteral("/line/firmware.hex")};
        QCOMPARE(store.station(), station);
        QVERIFY(messages.shown.empty());

        dialog.ShowSettings();
        QCOMPARE(dialog.serialFormatBox->currentText(), QStringLiteral("raw"));
        QCOMPARE(dialog.serialWordsBox->value(), 2);
        QCOMPARE(dialog.startKeyEdit->keySequence(), QKeySequence(Qt::Key_F12));
        QVERIFY(dialog.operatorModeBox->isChecked());
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
    }

    // The floor's connection and batch go where the command line reads
    // them ([floor]); a connection text with a password is refused and
    // said, never written.
    void aFloorIsKeptWithoutItsPassword() {
        const QString ini = m_dir.filePath(QStringLiteral("floor.ini"));
        Dialog shown(ini);
        SettingsDialog& dialog = shown.dialog;
        const ScriptedMessages& messages = shown.messages;
        dialog.ShowSettings();
        dialog.floorEdit->setText(QStringLiteral("host=db.floor dbname=production user=station password=secret"));
        dialog.batchBox->setEditText(QStringLiteral("LOT-42"));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(JobOptionsStore(ini).floorConnection(), QString());
        QCOMPARE(JobOptionsStore(ini).floorBatch(), QStringLiteral("LOT-42"));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("secret"));

        dialog.ShowSettings();
        dialog.floorEdit->setText(QStringLiteral("host=db.floor dbname=production user=station"));
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        const ProductionSettings stored = ProductionSettingsStore(ini).production();
        QCOMPARE(stored.floorConnection, QStringLiteral("host=db.floor dbname=production user=station"));
        QCOMPARE(stored.floorBatch, QStringLiteral("LOT-42"));
        QVERIFY(stored.serialFile.isEmpty());
        QVERIFY(!QSettings(ini, QSettings::IniFormat).childGroups().contains(QStringLiteral("production")));
    }
};

QTEST_MAIN(ProductionSettingsTest)
#include "productionsettings_test.moc"
