// The job dialog end to end: real widgets, the Qt serial port and event
// pump, the devsim program on a pseudo-terminal. The operator is a timer
// that presses "Ok"/"Выполнить" as often as a test says and "Отмена" once
// the job has written its last line, unless the test leaves the end alone.

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "app/jobs/jobdialog.h"
#include "childprocess.h"
#include "image/areaimage.h"
#include "link/devicelink.h"
#include "link/steadylinkclock.h"
#include "qt/comportmap.h"
#include "qt/qteventpump.h"
#include "qt/qtext.h"
#include "qt/deviceport.h"
#include "session/chipsession.h"
#include "session/staterecord.h"
#include "testchip.h"
#include "text/cp1251.h"
#include "text/hextext.h"

namespace {
QString lastLine(const JobOutcome& outcome) {
    return outcome.report.empty() ? QString() : toQString(outcome.report.back().text);
}

bool reportHas(const JobOutcome& outcome, const QString& line) {
    for (const ReportEntry& entry : outcome.report)
        if (toQString(entry.text) == line) return true;
    return false;
}
}  // namespace

class JobDialogTest : public QObject {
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
        m_port = std::make_unique<DevicePort>(ComPortMap(ini));
        QString error;
        QVERIFY2(m_port->open(error), qPrintable(error));
        m_link = std::make_unique<DeviceLink>(*m_port, m_clock, m_pump, m_flags);
        m_session = std::make_unique<ChipSession>();
        QVERIFY(m_session->applyChip(midRangeChip(200, 16)).empty());
        m_settings = OperatorSettings{};
        m_settings.ShowReport = 1;
        m_env = std::make_unique<JobEnvironment>(JobEnvironment{*m_session, m_settings, *m_link});
        m_dialog = std::make_unique<JobDialog>(*m_env, &m_owner);
        m_owner.show();
        m_pressStart = 0;
        m_cancelAtEnd = true;
        m_cancelAtStart = false;
        m_ownerLocked = false;
    }
    void cleanup() {
        m_dialog.reset();
        m_env.reset();
        m_session.reset();
        m_link.reset();
        m_port.reset();
        m_devsim.reset();
    }

    void programVerifyAndADifferingWord() {
        for (int i = 0; i < 64; ++i) edit(i, 0x1000 + i);
        const JobOutcome programmed = run({JobKind::kProgramAll, 0, {}});
        QCOMPARE(lastLine(programmed), QStringLiteral("Задание выполнено."));
        QCOMPARE(programmed.status, JobStatus::kDone);
        QVERIFY(m_ownerLocked);
        QCOMPARE(lastLine(run({JobKind::kVerify, 0, {}})), QStringLiteral("Задание выполнено."));
        edit(10, 0x0ABC);
        const JobOutcome verified = run({JobKind::kVerify, 0, {}});
        QCOMPARE(lastLine(verified), QStringLiteral("Задание прервано."));
        QVERIFY(reportHas(verified, QStringLiteral("Данные микросхемы не соответствуют загруженным данным.")));
        QCOMPARE(verified.status, JobStatus::kChipFailure);
        // What the dialog showed is what the outcome keeps.
        QStringList kept;
        for (const ReportEntry& entry : verified.report) kept << toQString(entry.text);
        QCOMPARE(m_shownReport, kept.join('\n'));
        const AreaImage& program = m_session->area(ChipSession::kProg);
        QVERIFY(program.image().data()[10] != program.reference().data()[10]);
        QVERIFY(m_owner.isEnabled());
        QVERIFY(!m_dialog->isVisible());
    }

    void userJobEraseBlankProgram() {
        ChipRecord chip = m_session->chip();
        chip.FunNames[0] = "Стирание микросхемы"_w;
        QVERIFY(m_session->applyChip(chip).empty());
        m_settings.UserJobSteps = {1, 1, 1, 0, 1, 0};
        m_pressStart = 1;
        const JobOutcome outcome = run({JobKind::kUserJob, 0, {}});
        QCOMPARE(lastLine(outcome), QStringLiteral("Задание выполнено."));
        QVERIFY(reportHas(outcome, QStringLiteral("Стирание микросхемы - Норма.")));
        QVERIFY(reportHas(outcome, QStringLiteral("Верификация микросхемы - Норма.")));
        QCOMPARE(m_dialog->height(), JobDialog::kUserJobHeight);
        QCOMPARE(outcome.status, JobStatus::kDone);
    }

    // "Отмена" while the dialog waits to be started ends the job before
    // anything reaches the device.
    void cancelAtTheStartQuestion_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("ask");  // AskBeforeRead (1) or AskBeforeProgram (2)
        QTest::newRow("program") << static_cast<int>(JobKind::kProgramAll) << 2;
        QTest::newRow("read") << static_cast<int>(JobKind::kRead) << 1;
        QTest::newRow("user job") << static_cast<int>(JobKind::kUserJob) << 0;
    }
    void cancelAtTheStartQuestion() {
        QFETCH(int, kind);
        QFETCH(int, ask);
        m_settings.AskBeforeRead = ask == 1 ? 1 : 0;
        m_settings.AskBeforeProgram = ask == 2 ? 1 : 0;
        m_cancelAtStart = true;
        const JobOutcome outcome = run({static_cast<JobKind>(kind), 0, {}});
        QCOMPARE(outcome.status, JobStatus::kCancelled);
        QVERIFY(outcome.report.empty());
        QVERIFY(m_ownerLocked);
        QVERIFY(m_owner.isEnabled());
        QVERIFY(!m_dialog->isVisible());
    }

    // Asked first, "Ok" starts the job.
    void okAtTheStartQuestionRunsTheJob() {
        m_settings.AskBeforeRead = 1;
        m_pressStart = 1;
        const JobOutcome outcome = run({JobKind::kRead, 0, {}});
        QCOMPARE(outcome.status, JobStatus::kDone);
        QCOMPARE(m_pressStart, 0);
    }

    // "Ok" hides once pressed; "Отмена", the button that holds the focus
    // when the job has ended, stays where it was, under the operator's mouse.
    void cancelKeepsItsPlaceWhenOkHides() {
        m_settings.AskBeforeProgram = 1;
        QPoint offered;
        QPoint ended;
        QWidget* focusAtTheEnd = nullptr;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (!m_dialog->isVisible()) return;
            const QPoint cancel = m_dialog->cancelButton->mapTo(m_dialog.get(), QPoint());
            if (m_dialog->startButton->isVisible()) {
                offered = cancel;
            } else if (m_dialog->report->toPlainText().split('\n').back().startsWith(QStringLiteral("Задание"))) {
                ended = cancel;
                focusAtTheEnd = m_dialog->focusWidget();
            }
        });
        watcher.start(5);
        m_pressStart = 1;
        QCOMPARE(run({JobKind::kProgramAll, 0, {}}).status, JobStatus::kDone);
        QVERIFY(!offered.isNull() && !ended.isNull());
        QCOMPARE(ended, offered);
        QCOMPARE(focusAtTheEnd, m_dialog->cancelButton);
    }

    // Without the report kept, a successful job's dialog closes by itself;
    // a failed one waits for "Отмена" whatever the setting.
    void theReportOfASuccessClosesByItself() {
        m_settings.ShowReport = 0;
        m_cancelAtEnd = false;
        const JobOutcome outcome = run({JobKind::kBlankCheck, 0, {}});
        QCOMPARE(outcome.status, JobStatus::kDone);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_owner.isEnabled());
    }

    // A configuration that locks the chip is asked for over the dialog, with
    // "Cancel" taking a stray Enter; only "OK" lets it go to the device.
    void aProtectingConfigurationIsAskedForOverTheDialog() {
        ChipRecord chip = midRangeChip(200, 16);
        chip.EditorLines[0] = "F00=002007-XX1XXXXXXXXXXXXX-CP-Выкл"_w;
        chip.EditorLines[1] = "F00=002007-XX0XXXXXXXXXXXXX-CP-Вкл"_w;
        QVERIFY(m_session->applyChip(chip).empty());
        m_session->config().editWord(0, 0x1FFF);
        for (const bool pressOk : {false, true}) {
            QString asked;
            QTimer answer;
            connect(&answer, &QTimer::timeout, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                asked = box->text();
                QCOMPARE(box->parentWidget(), m_dialog.get());
                if (pressOk)
                    box->button(QMessageBox::Ok)->click();
                else
                    QTest::keyClick(box, Qt::Key_Return);
            });
            answer.start(20);
            const JobOutcome outcome = run({JobKind::kProgramCfg, 0, {}});
            QVERIFY2(asked.contains(QStringLiteral("CP: Вкл")), qPrintable(asked));
            QCOMPARE(outcome.status, pressOk ? JobStatus::kDone : JobStatus::kCancelled);
            QVERIFY(m_owner.isEnabled());
        }
    }

    // Escape and the window system's close count as "Отмена"; neither
    // closes the dialog behind the job's back.
    void escapeAndCloseCancelLikeTheButton_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape") << 0;
        QTest::newRow("close") << 1;
    }
    void escapeAndCloseCancelLikeTheButton() {
        QFETCH(int, how);
        m_settings.AskBeforeProgram = 1;
        QTimer operatorTimer;
        operatorTimer.setInterval(20);
        bool asked = false;
        connect(&operatorTimer, &QTimer::timeout, this, [&] {
            if (!m_dialog->isVisible() || asked) return;
            asked = true;
            if (how == 0)
                QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
            else
                m_dialog->close();
        });
        operatorTimer.start();
        const JobOutcome outcome = m_dialog->runJob({JobKind::kProgramAll, 0, {}});
        QCOMPARE(outcome.status, JobStatus::kCancelled);
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(m_owner.isEnabled());
    }

    // Without a Qt parent (its owner is disabled while it is open), the
    // dialog goes when its owner goes.
    void theDialogGoesWithItsOwner() {
        auto* owner = new QWidget;
        QPointer<JobDialog> dialog = new JobDialog(*m_env, owner);
        QVERIFY(dialog->parent() == nullptr);
        delete owner;
        QVERIFY(dialog.isNull());
    }

private:
    void edit(int index, unsigned value) {
        std::string text, shown;
        AppendHex(text, value, 4);
        m_session->area(ChipSession::kProg).editWord(index, text, shown);
    }
    // Runs a job; the operator presses "Ok"/"Выполнить" m_pressStart times,
    // or "Отмена" at once when m_cancelAtStart, then "Отмена" once the last
    // line ends the job unless told to leave the end alone.
    JobOutcome run(const JobRequest& request) {
        QTimer operatorTimer;
        operatorTimer.setInterval(20);
        connect(&operatorTimer, &QTimer::timeout, this, [&] {
            if (!m_dialog->isVisible()) return;
            m_ownerLocked = m_ownerLocked || !m_owner.isEnabled();
            const bool startOffered = m_dialog->startButton->isVisible() && m_dialog->startButton->isEnabled();
            if (startOffered && m_cancelAtStart) {
                QTest::mouseClick(m_dialog->cancelButton, Qt::LeftButton);
                return;
            }
            if (startOffered && m_pressStart > 0) {
                --m_pressStart;
                QTest::mouseClick(m_dialog->startButton, Qt::LeftButton);
                return;
            }
            const QString shown = m_dialog->report->toPlainText();
            if (m_cancelAtEnd && shown.split('\n').back().startsWith(QStringLiteral("Задание"))) {
                m_shownReport = shown;
                QTest::mouseClick(m_dialog->cancelButton, Qt::LeftButton);
            }
        });
        operatorTimer.start();
        return m_dialog->runJob(request);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ChildProcess> m_devsim;
    std::unique_ptr<DevicePort> m_port;
    SteadyLinkClock m_clock;
    QtEventPump m_pump;
    LinkFlags m_flags;
    std::unique_ptr<DeviceLink> m_link;
    std::unique_ptr<ChipSession> m_session;
    OperatorSettings m_settings;
    std::unique_ptr<JobEnvironment> m_env;
    QWidget m_owner;
    std::unique_ptr<JobDialog> m_dialog;
    // The report as the dialog showed it when the operator pressed "Отмена".
    QString m_shownReport;
    int m_pressStart = 0;
    bool m_cancelAtEnd = true;
    bool m_cancelAtStart = false;
    // The owner took no input at some look while the dialog was open.
    bool m_ownerLocked = false;
};

QTEST_MAIN(JobDialogTest)
#include "jobdialog_test.moc"
