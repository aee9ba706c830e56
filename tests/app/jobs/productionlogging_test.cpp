// Which jobs of the window go into the production log and what their line
// says, on outcomes made up for each case; and a log that cannot be written
// comes back as the operator's message.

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
            const QString log = m_dir.filePath(QStringLiteral("%1.csv").arg(QString::fromLatin1(c.name)));
            const JobOptions options{false, false, log.toStdString()};
            const std::string error = LogProductionUnit(options, c.kind, c.outcome, 1.5, chip, {"COM1", image});
            QVERIFY2(error.empty(), c.name);
            const QStringList lines = logLines(log);
            if (!c.line) {
                QVERIFY2(!QFile::exists(log), c.name);
                continue;
            }
            QVERIFY2(lines.size() == 2, c.name);
            QVERIFY2(lines[1].endsWith(QString::fromUtf8(c.line)), qPrintable(lines[1]));
            QVERIFY2(lines[1].indexOf(QStringLiteral("Z,COM1,")) == 19, qPrintable(lines[1]));
        }

        // No log named: nothing written. No image file: no digest.
        const QString unnamed = m_dir.filePath(QStringLiteral("unnamed.csv"));
        QVERIFY(LogProductionUnit(JobOptions{}, JobKind::kProgramAll, cases[0].outcome, 1, chip, {"COM1", {}}).empty());
        QVERIFY(!QFile::exists(unnamed));
        const JobOptions options{false, false, unnamed.toStdString()};
        QVERIFY(LogProductionUnit(options, JobKind::kProgramAll, cases[0].outcome, 1, chip, {"COM1", {}}).empty());
        QVERIFY(logLines(unnamed).value(1).contains(QStringLiteral("/PIC16F877A,,,pass,")));
    }

    void anUnwritableLogIsTheOperatorsMessage() {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.csv")));
        const JobOptions options{false, false, m_dir.filePath(QStringLiteral("folder.csv")).toStdString()};
        const std::string error =
            LogProductionUnit(options, JobKind::kProgramAll, outcome(JobStatus::kDone, {{"x", ReportColour::kBlack}}),
                              1, ChipRecord{}, {"COM1", {}});
        QVERIFY(toQString(error).startsWith(QStringLiteral("Не удалось записать журнал производства: ")));
        QVERIFY2(toQString(error).contains(QStringLiteral("folder.csv")), error.c_str());
    }
};

QTEST_GUILESS_MAIN(ProductionLoggingTest)
#include "productionlogging_test.moc"
