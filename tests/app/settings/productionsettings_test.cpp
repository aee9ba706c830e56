// The "Производство" group's serial numbers and station options: shown as
// settings.ini holds them, kept there on "Ok" and not on "Отмена", and not
// written at all while the operator leaves them alone, so a settings file
// without them stays as it was.

#include <QCheckBox>
#include <QComboBox>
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

class ProductionSettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void theGroupKeepsToSettingsIniAndOnlyWhenChanged() {
        const QString ini = m_dir.filePath(QStringLiteral("settings.ini"));
        const ProductionSettingsStore store(ini);
        OperatorSettings settings = OperatorSettings::defaults();
        settings.PortNumber = 1;
        JobOptions jobs;
        ScriptedMessages messages;
        QWidget owner;
        SettingsDialog dialog(settings, jobs, JobOptionsStore(ini), [](int) { return true; }, messages, &owner);

        dialog.ShowSettings();
        QCOMPARE(dialog.serialFormatBox->currentText(), QStringLiteral("retlw"));
        QCOMPARE(dialog.serialWordsBox->value(), 4);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        const QStringList groups = QSettings(ini, QSettings::IniFormat).childGroups();
        QVERIFY(!groups.contains(QStringLiteral("production")));
        QVERIFY(!groups.contains(QStringLiteral("station")));

        dialog.setImageFile(QStringLiteral("/line/firmware.hex"));
        dialog.ShowSettings();
        dialog.serialFileEdit->setText(QStringLiteral("serial.txt"));
        dialog.serialAtEdit->setText(QStringLiteral("7F0h"));
        dialog.serialFormatBox->setCurrentIndex(1);
        dialog.serialWordsBox->setValue(2);
        dialog.serialFirstEdit->setText(QStringLiteral("1000"));
        dialog.startKeyEdit->setKeySequence(QKeySequence(Qt::Key_F12));
        dialog.operatorModeBox->setChecked(true);
        QTest::mouseClick(dialog.cancelButton, Qt::LeftButton);
        QCOMPARE(store.production(), ProductionSettings{});
        QCOMPARE(store.station(), StationSettings{});

        dialog.ShowSettings();
        QVERIFY(dialog.serialFileEdit->text().isEmpty());
        dialog.serialFileEdit->setText(QStringLiteral(" serial.txt "));
        dialog.serialAtEdit->setText(QStringLiteral("7F0h"));
        dialog.serialFormatBox->setCurrentIndex(1);
        dialog.serialWordsBox->setValue(2);
        dialog.serialFirstEdit->setText(QStringLiteral("1000"));
        dialog.startKeyEdit->setKeySequence(QKeySequence(Qt::Key_F12));
        dialog.operatorModeBox->setChecked(true);
        QTest::mouseClick(dialog.okButton, Qt::LeftButton);
        const ProductionSettings production{QDir::current().absoluteFilePath(QStringLiteral("serial.txt")),
                                            {"7F0h", "raw", "2"},
                                            QStringLiteral("1000")};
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
};

QTEST_MAIN(ProductionSettingsTest)
#include "productionsettings_test.moc"
