// The job dialog end to end: real widgets, the Qt serial port and event
// pump, the devsim program on a pseudo-terminal. The operator is a timer
// that presses "Отмена" once the job has written its last line.

#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/jobs/tfmactionchip.h"
#include "childprocess.h"
#include "config/configgrid.h"
#include "image/tmyhexarea.h"
#include "link/devicelink.h"
#include "link/steadylinkclock.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/qtext.h"
#include "qt/tcomport.h"
#include "session/staterecord.h"
#include "testchip.h"
#include "text/cp1251.h"
#include "text/hextext.h"

class TFmActionChipTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        const QString link = m_dir.filePath(QStringLiteral("com1"));
        m_devsim = std::make_unique<ChildProcess>(
            std::vector<std::string>{BRISEL_DEVSIM_PATH, "--link", link.toStdString(), "--no-line-time"},
            ChildProcess::Stream::kStdout);
        QVERIFY(!m_devsim->lineContaining("").empty());
        const QString ini = m_dir.filePath(QStringLiteral("ports.ini"));
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("ports/COM1"), link);
        m_port = std::make_unique<TComPort>(ComPortMap(ini));
        QString error;
        QVERIFY2(m_port->open(error), qPrintable(error));
        m_link = std::make_unique<DeviceLink>(*m_port, m_clock, m_pump, m_flags);
        m_link->setCurrentChip(&m_chip);
        m_prog.mySetArea(0, static_cast<std::int32_t>(m_chip.ProgSize), m_chip.ProgMask);
        m_data.mySetArea(static_cast<std::int32_t>(m_chip.DataStart), static_cast<std::int32_t>(m_chip.DataSize),
                         m_chip.DataMask);
        m_id.mySetArea(static_cast<std::int32_t>(m_chip.IdStart), m_chip.IdSize, m_chip.IdMask);
        m_sign.mySetArea(static_cast<std::int32_t>(m_chip.SignStart), m_chip.SignSize, m_chip.SignMask);
        m_cfg.myInit(m_chip.CfgStart, m_chip.CfgSize, std::vector<std::string>{}, m_chip.CfgMask);
        m_settings.ShowReport = 1;
        m_env = std::make_unique<JobEnvironment>(
            JobEnvironment{m_chip, m_settings, {&m_prog, &m_data, &m_id, &m_sign, &m_cfg}, *m_link, m_pump, {}});
        m_dialog = std::make_unique<TFmActionChip>(*m_env, &m_owner);
        m_owner.show();
    }
    void cleanup() {
        m_dialog.reset();
        m_env.reset();
        m_link.reset();
        m_port.reset();
        m_devsim.reset();
    }

    void programVerifyAndADifferingWord() {
        for (int i = 0; i < 64; ++i) edit(i, 0x1000 + i);
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}), QStringLiteral("Задание выполнено."));
        QCOMPARE(run({JobKind::kVerify, 0, {}}), QStringLiteral("Задание выполнено."));
        shoot("verify-ok");
        edit(10, 0x0ABC);
        QCOMPARE(run({JobKind::kVerify, 0, {}}), QStringLiteral("Задание прервано."));
        QVERIFY(m_report.contains(QStringLiteral("Данные микросхемы не соответствуют загруженным данным.")));
        shoot("verify-failed");
        QVERIFY(m_prog.image().data()[10] != m_prog.reference().data()[10]);
        QVERIFY(m_owner.isEnabled());
        QVERIFY(!m_dialog->isVisible());
    }

    void userJobEraseBlankProgram() {
        m_chip.FunNames[0] = "Стирание микросхемы"_w;
        m_settings.UserJobSteps = {1, 1, 1, 0, 1, 0};
        m_pressStart = 1;
        QCOMPARE(run({JobKind::kUserJob, 0, {}}), QStringLiteral("Задание выполнено."));
        QVERIFY(m_report.contains(QStringLiteral("Стирание микросхемы - Норма.")));
        QVERIFY(m_report.contains(QStringLiteral("Верификация микросхемы - Норма.")));
        QCOMPARE(m_dialog->height(), TFmActionChip::kUserJobHeight);
        shoot("user-job");
    }

private:
    void edit(int index, unsigned value) {
        std::string text, shown;
        AppendHex(text, value, 4);
        m_prog.myEditWord(index, text, shown);
    }
    // Runs a job; the operator presses "Выполнить" m_pressStart times, then
    // "Отмена" once the last line ends the job. Gives that last line.
    QString run(const JobRequest& request) {
        QTimer operatorTimer;
        operatorTimer.setInterval(20);
        connect(&operatorTimer, &QTimer::timeout, this, [&] {
            if (!m_dialog->isVisible()) return;
            if (m_dialog->Button1->isVisible() && m_dialog->Button1->isEnabled() && m_pressStart > 0) {
                --m_pressStart;
                QTest::mouseClick(m_dialog->Button1, Qt::LeftButton);
                return;
            }
            const QStringList lines = m_dialog->RichEdit1->toPlainText().split('\n');
            const QString last = lines.back();
            if (last.startsWith(QStringLiteral("Задание"))) {
                m_report = m_dialog->RichEdit1->toPlainText();
                if (!m_shot.isEmpty()) m_dialog->grab().save(m_shot);
                m_shot.clear();
                QTest::mouseClick(m_dialog->Button2, Qt::LeftButton);
            }
        });
        operatorTimer.start();
        m_dialog->runJob(request);
        return m_report.split('\n').back();
    }
    // Screenshots of the dialog at the end of the next job, when asked for.
    void shoot(const char* name) {
        const QByteArray dir = qgetenv("BRISEL_SCREENSHOTS");
        if (!dir.isEmpty()) m_dialog->grab().save(QString::fromUtf8(dir) + '/' + name + ".png");
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ChildProcess> m_devsim;
    std::unique_ptr<TComPort> m_port;
    SteadyLinkClock m_clock;
    QtEventPump m_pump;
    LinkFlags m_flags;
    std::unique_ptr<DeviceLink> m_link;
    ChipRecord m_chip = midRangeChip(200, 16);
    OperatorSettings m_settings;
    TMyHexArea m_prog, m_data, m_id, m_sign;
    ConfigGrid m_cfg;
    std::unique_ptr<JobEnvironment> m_env;
    QWidget m_owner;
    std::unique_ptr<TFmActionChip> m_dialog;
    QString m_report;
    QString m_shot;
    int m_pressStart = 0;
};

QTEST_MAIN(TFmActionChipTest)
#include "tfmactionchip_test.moc"
