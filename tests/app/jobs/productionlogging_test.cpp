// Which jobs of the window go into the production log and what their line
// says, on outcomes made up for each case; and a log that cannot be written
// or ended torn comes back as the operator's message before the job.

#include "app/jobs/productionlogging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "chipdb/chiprecord.h"
#include "qt/qtext.h"
#include "text/cp1251.h"

namespace {
QStringList logLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    lines.removeLast();  // after the last line end
    return lines;
}

JobOutcome outcome(JobStatus status, std::vector<ReportEntry> report, std::string failingStep = {}) {
    JobOutcome made;
    made.status = status;
    made.report = std::move(report);
    made.failingStep = std::move(failingStep);
    return made;
}
}  // namespace

class ProductionLoggingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void unitJobsAndTheirLines() {
        ChipRecord chip;
        chip.GroupName = "Сервис"_w;
        chip.ChipName = "PIC16F877A";
        const QString image = m_dir.filePath(QStringLiteral("image.hex"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
        file.close();
        const std::vector<ReportEntry> started{{std::string("Инициализация - Норма."_w), ReportColour::kBlack}};
        const std::vector<ReportEntry> failed{started[0],
                                              {std::string("Ошибка программирования: 000005"_w), ReportColour::kRed},
                                              {std::string("Задание прервано."_w), ReportColour::kRed}};
        const struct {
            const char* name;
            JobKind kind;
            JobOutcome outcome;
            const char* line;  // the fields after the time; null: no line
        } cases[] = {
            {"programmed", JobKind::kProgramAll, outcome(JobStatus::kDone, started),
             "COM1,Сервис/PIC16F877A,ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad,,pass,1.50,,"},
            {"the configuration alone", JobKind::kProgramCfg, outcome(JobStatus::kDone, started), ",pass,1.50,,"},
            {"failed", JobKind::kProgramProg,
             outcome(JobStatus::kChipFailure, failed, "Программирование программой области."_w.data()),
             ",fail,1.50,Программирование программой области.,Ошибка программирования: 000005 / Задание прервано."},
            {"cancelled on the way", JobKind::kProgramData,
             outcome(JobStatus::kCancelled,
                     {started[0], {std::string("Задание прервано пользователем."_w), ReportColour::kRed}}),
             ",fail,1.50,,Задание прервано пользователем."},
            {"declined before its start", JobKind::kProgramAll, outcome(JobStatus::kCancelled, {}), nullptr},
            {"refused at the start", JobKind::kProgramId, outcome(JobStatus::kRefused, {}), nullptr},
            {"a verify", JobKind::kVerify, outcome(JobStatus::kDone, started), nullptr},
            {"a read", JobKind::kRead, outcome(JobStatus::kDone, started), nullptr},
        };
        for (const auto& c : cases) {
            const QString path = m_dir.filePath(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.name)));
            const JobOptions options{false, false, path.toStdString()};
            const JobLog opened = OpenJobLog(options, c.kind);
            QVERIFY2(opened.refusal.empty() && opened.warning.empty(), c.name);
            // Only a job that programs a chip opens the log.
            QCOMPARE(opened.log != nullptr, ProgramsChip(c.kind));
            if (!opened.log) {
                QVERIFY2(!QFile::exists(path), c.name);
                continue;
            }
            const std::string error = LogProductionUnit(*opened.log, c.kind, c.outcome, 1.5, chip, {"COM1", image, "d1", "0FCF"});
            QVERIFY2(error.empty(), c.name);
            const QStringList lines = logLines(path);
            QCOMPARE(lines.value(0), QString::fromStdString(productionLogHeader()));
            if (!c.line) {
                QVERIFY2(lines.size() == 1, c.name);
                continue;
            }
            QVERIFY2(lines.size() == 2, c.name);
            QVERIFY2(lines[1].endsWith(QString::fromUtf8(c.line) + QStringLiteral(",d1,0FCF")), qPrintable(lines[1]));
            QVERIFY2(lines[1].indexOf(QStringLiteral("Z,COM1,")) == 19, qPrintable(lines[1]));
        }

        // No log named: none opened. No image file: no digest.
        QVERIFY(!OpenJobLog(JobOptions{}, JobKind::kProgramAll).log);
        const QString unnamed = m_dir.filePath(QStringLiteral("unnamed.csv"));
        const JobLog opened = OpenJobLog(JobOptions{false, false, unnamed.toStdString(), false}, JobKind::kProgramAll);
        QVERIFY(opened.log);
        QVERIFY(LogProductionUnit(*opened.log, JobKind::kProgramAll, cases[0].outcome, 1, chip, {"COM1", {}, {}, {}}).empty());
        QVERIFY(logLines(unnamed).value(1).contains(QStringLiteral("/PIC16F877A,,,pass,")));
    }

    // A log that cannot be opened refuses the job before it starts; one
    // that ended in a torn line is mended, and the operator told where the
    // fragment went.
    void theLogIsCheckedBeforeTheJob() {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.csv")));
        const JobLog blocked =
            OpenJobLog(JobOptions{false, false, m_dir.filePath(QStringLiteral("folder.csv")).toStdString(), false},
                       JobKind::kProgramAll);
        QVERIFY(!blocked.log);
        QVERIFY(toQString(blocked.refusal).startsWith(QStringLiteral("В выполнении отказано.\rНе удалось записать журнал производства: ")));
        QVERIFY2(toQString(blocked.refusal).contains(QStringLiteral("folder.csv")), blocked.refusal.c_str());

        const QString torn = m_dir.filePath(QStringLiteral("torn.csv"));
        QFile file(torn);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(productionLogHeader()) + "\r\n2026-12-16T10:00:00Z,COM1,PIC16/PIC16F8");
        file.close();
        const JobLog mended = OpenJobLog(JobOptions{false, false, torn.toStdString(), false}, JobKind::kProgramProg);
        QVERIFY(mended.log && mended.refusal.empty());
        QVERIFY2(toQString(mended.warning).contains(QStringLiteral("torn.csv.torn")), mended.warning.c_str());
        QCOMPARE(logLines(torn), QStringList{QString::fromStdString(productionLogHeader())});
    }
};

QTEST_GUILESS_MAIN(ProductionLoggingTest)
#include "productionlogging_test.moc"
