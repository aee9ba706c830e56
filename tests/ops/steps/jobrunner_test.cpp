// The jobs: what the dialog shows, when the device is first spoken to, how a
// job ends, the user job's boxes, and the firmware upgrade.

#include "opsfixture.h"

#include <algorithm>

#include "ops/calibrationbackup.h"
#include "ops/jobrunner.h"
#include "text/hextext.h"

namespace {

using Lines = std::vector<std::string>;

class Jobs : public OpsFixture {
protected:
    Jobs() { useDevice(); }
    // Built before the constructor body plugs in the device, and kept while tests swap the device
    // or the chip. It has to go by the current state of env and not by what held when it was made.
    JobRunner runner{env, dialog, turns};
};

TEST_F(Jobs, AskFirstAndCancelSendsNothing) {
    settings.AskBeforeProgram = 1;
    // The number of times the scripted operator presses the start button before cancelling. Zero
    // means the job never gets past the question, so not even the init frame may be on the line.
    turns.startPresses = 0;  // the operator presses "Отмена" at once
    const JobOutcome outcome = runner.runJob({JobKind::kProgramAll, 0, {}});
    EXPECT_EQ(outcome.status, JobStatus::kCancelled);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_FALSE(dialog.open);
    EXPECT_EQ(dialog.setup.colour, (PanelColour{254, 152, 172}));
    EXPECT_EQ(cp1251::toUtf8(dialog.setup.boxes[0].caption), "Полное программирование микросхемы");
    // A job with a fixed course shows its name in the first box and hides the second; several
    // visible boxes belong to the user job.
    EXPECT_FALSE(dialog.setup.boxes[1].visible);
}

TEST_F(Jobs, SuccessEndsByReportOrAutoClose) {
    for (const bool showReport : {true, false}) {
        SCOPED_TRACE(showReport);
        settings.ShowReport = showReport;
        turns.ends = 0;
        runner.runJob({JobKind::kVerify, 0, {}});
        EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.", "Верификация микросхемы - Норма.",
                                         "Задание выполнено."}));
        EXPECT_EQ(turns.ends, 1);
        // With the report wanted, the dialog gets 0 and stays until the operator closes it;
        // without it, the dialog closes by itself after 1000 ms. Either way the end is announced
        // once per job.
        EXPECT_EQ(turns.lastAutoCloseMs, showReport ? 0 : 1000);
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(Jobs, ProgramAllSkipsAbsentAreas) {
    // A data size of 0 means the chip has no such area. The job passes over it without a line and
    // without an error, and goes on to the identifier.
    setChip(midRangeChip(64, 0));
    runner.runJob({JobKind::kProgramAll, 0, {}});
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.",
                                     "Программирование программой области - Норма.",
                                     "Программирование идентификатора - Норма.",
                                     "Программирование конфигурации - Норма.", "Задание выполнено."}));
}

// The end line depends on how the job stopped and, for the blank check, on the kind of job: its
// text is spelled differently from the others', and the test holds it to that spelling.
TEST_F(Jobs, FailingStepAndCancelEndLines) {
    const struct {
        const char* name;
        JobKind kind;
        std::vector<std::string> deviceArgs;
        // The write during whose wait the operator cancels, or -1 for no cancel. In a programming
        // job the init, the area command and "yesprm" come first, so the fourth write is the first
        // data block.
        int cancelAfterWrites;
        std::string last;
    } cases[] = {
        {"failing step", JobKind::kRead, {"--no-line-time", "--error-read", "10"}, -1, "Задание прервано."},
        {"blank check's own wording", JobKind::kBlankCheck, {"--no-line-time", "--error-read", "10"}, -1,
         "Задание перервано."},
        {"cancel in the data phase", JobKind::kProgramProg, {"--no-line-time"}, 4, "Задание прервано пользователем."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useDevice(c.deviceArgs);
        cancelAfterWrites = c.cancelAfterWrites;
        port.writes.clear();
        runner.runJob({c.kind, 0, {}});
        ASSERT_FALSE(dialog.lines.empty());
        EXPECT_EQ(dialog.lines.back().text, c.last);
        EXPECT_EQ(dialog.lines.back().colour, ReportColour::kRed);
        // The dialog waited for "Отмена" before it closed.
        EXPECT_FALSE(dialog.open);
        // A cancel does not simply fall silent: the device is in its data phase and must still get
        // the stop, 0x23, as the last frame.
        if (c.cancelAfterWrites > 0) {
            EXPECT_EQ(sentCodes().back(), 0x23);
        }
    }
}

TEST_F(Jobs, UserJobBoxes) {
    const struct {
        const char* name;
        // The marks go by position. The third covers the program, data and identifier areas
        // together, while the configuration has a mark of its own, so that "verify alone" leaves
        // it unwritten.
        std::array<std::uint8_t, 6> marks;
        bool withErase;  // FunNames[0] present
        Lines lines;
    } cases[] = {
        {"verify alone skips the configuration",
         {0, 0, 0, 0, 1, 0},
         true,
         {"Инициализация внешнего устройства - Норма.", "Верификация микросхемы - Норма.", "Задание выполнено."}},
        {"erase, blank, program, configuration, verify",
         {1, 1, 1, 1, 1, 0},
         true,
         {"Инициализация внешнего устройства - Норма.", "Стирание микросхемы - Норма.",
          "Проверка микросхемы на чистоту - Норма.", "Программирование программой области - Норма.",
          "Программирование области данных - Норма.", "Программирование идентификатора - Норма.",
          "Программирование конфигурации - Норма.", "Верификация микросхемы - Норма.", "Задание выполнено."}},
        {"erase box disabled without a function 0",
         {1, 0, 0, 0, 0, 1},
         false,
         {"Инициализация внешнего устройства - Норма.", "Программирование конфигурации - Норма.",
          "Задание выполнено."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The erase is the chip's function 0, and the chip offers it only when that function has a
        // name. An empty name disables the box.
        chip.FunNames[0] = c.withErase ? std::string("Стирание микросхемы"_w) : std::string();
        setChip(chip);
        settings.UserJobSteps = c.marks;
        turns.startPresses = 1;
        runner.runJob({JobKind::kUserJob, 0, {}});
        EXPECT_TRUE(dialog.setup.userJob);
        // In the last case the erase mark is set while its box is disabled. The mark must not run
        // the step, so the expected report goes from the init straight to the configuration.
        EXPECT_EQ(dialog.setup.boxes[0].enabled, c.withErase);
        EXPECT_EQ(dialog.texts(), c.lines);
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(Jobs, UserJobRunsAgainAndSavesTheMarks) {
    settings.UserJobSteps = {0, 0, 0, 0, 1, 0};
    // Two presses make two runs inside one runJob call. The dialog stays open between them and the
    // report goes on growing, hence two "Задание выполнено." lines in one text.
    turns.startPresses = 2;
    // The operator ticks the blank check before the second run.
    int runs = 0;
    // Called with the marks of the run about to start. The start button must be back, visible and
    // enabled, by the second call; the mark set there takes effect in that same run.
    turns.onUserRun = [&](OperatorTurns::Marks& marks) {
        EXPECT_TRUE(dialog.startVisible && dialog.startEnabled);
        if (++runs == 2) marks[1] = true;
    };
    runner.runJob({JobKind::kUserJob, 0, {}});
    const Lines texts = dialog.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Задание выполнено."), 2);
    // What is saved are the marks as the operator last left them: {0, 0, 0, 0, 1, 0} went in, and
    // the blank check ticked for the second run is added.
    EXPECT_EQ(settings.UserJobSteps, (std::array<std::uint8_t, 6>{0, 1, 0, 0, 1, 0}));
}

TEST_F(Jobs, FirmwareUpgrade) {
    ChipRecord service;
    service.ProgType = ChipRecord::kServiceProgType;
    service.ProgSize = 100;
    service.ProgMask = 0xFFFF;
    setChip(service);
    // The same job, confirmed and then declined. The version is asked for before the confirmation,
    // so a declined upgrade has already spoken to the device and its outcome still carries
    // "01/05".
    for (const int presses : {1, 0}) {
        SCOPED_TRACE(presses);
        turns.startPresses = presses;
        port.writes.clear();
        const JobOutcome outcome = runner.runJob({JobKind::kUpgrade, 0, {}});
        EXPECT_EQ(outcome.status, presses == 1 ? JobStatus::kDone : JobStatus::kCancelled);
        EXPECT_EQ(outcome.deviceVersion, std::optional<std::string>("01/05"));
        const Lines expected = presses == 1 ? Lines{"Текущая версия ВУ: 01/05", "Подтвердите выбор действия.",
                                                    "Обновление программы внешнего устройства - Норма.",
                                                    "Задание выполнено."}
                                            : Lines{"Текущая версия ВУ: 01/05", "Подтвердите выбор действия."};
        EXPECT_EQ(dialog.texts(), expected);
        EXPECT_EQ(sentCodes().front(), 0x50) << "no init before the version";
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(Jobs, LateFunctionAnswerFollowedAtOnceByAnotherJob) {
    // The erase takes 6 s, longer than the 5 s wait for it; a read job
    // started at once must read the chip, not take the late answer.
    useDevice({"--no-line-time", "--function-ms", "6000"});
    runner.runJob({JobKind::kFunction, 0, std::string("Стирание микросхемы"_w)});
    EXPECT_EQ(dialog.redTexts(), (Lines{"Ошибка! Внешнее устройство не отвечает.", "Задание прервано."}));
    prog.clearArea();
    // The erase left an answer owed, and the read's init has to wait it out before its own
    // exchange. Taken for the answer to a command of this job, it would put the following
    // exchanges out of step.
    runner.runJob({JobKind::kRead, 0, {}});
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.", "Чтение микросхемы - Норма.",
                                     "Задание выполнено."}));
}

TEST_F(Jobs, OutcomeSaysHowTheJobEnded) {
    const struct {
        const char* name;
        JobKind kind;
        std::vector<std::string> deviceArgs;  // empty: a device that never answers
        int cancelAfterWrites;
        JobStatus status;
        // The title of the step that failed, kept in code page 1251 and converted for the
        // comparison. It stays empty when the job is done and also when the operator cancelled it,
        // since no step is to blame then.
        std::string failingStep;
    } cases[] = {
        {"done", JobKind::kVerify, {"--no-line-time"}, -1, JobStatus::kDone, ""},
        {"the chip fails a read", JobKind::kRead, {"--no-line-time", "--error-read", "10"}, -1,
         JobStatus::kChipFailure, "Чтение микросхемы."},
        {"the device never answers", JobKind::kProgramAll, {}, -1, JobStatus::kLinkFailure,
         "Инициализация внешнего устройства."},
        {"cancelled in the data phase", JobKind::kProgramProg, {"--no-line-time"}, 4, JobStatus::kCancelled, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With no answer at all the first exchange, the init, times out and the status is
        // kLinkFailure. An error that the device reports about the chip gives kChipFailure
        // instead, although both end the job early.
        if (c.deviceArgs.empty()) useScript({});
        else useDevice(c.deviceArgs);
        cancelAfterWrites = c.cancelAfterWrites;
        const JobOutcome outcome = runner.runJob({c.kind, 0, {}});
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(cp1251::toUtf8(outcome.failingStep), c.failingStep);
        // The outcome's report is the one the display showed.
        ASSERT_EQ(outcome.report.size(), dialog.lines.size());
        for (std::size_t i = 0; i < dialog.lines.size(); ++i) {
            EXPECT_EQ(cp1251::toUtf8(outcome.report[i].text), dialog.lines[i].text);
            EXPECT_EQ(outcome.report[i].colour, dialog.lines[i].colour);
        }
    }
}

TEST_F(Jobs, AJobTheChipDoesNotAdmitIsRefusedBeforeAnythingIsSent) {
    ChipRecord service;
    service.ProgType = ChipRecord::kServiceProgType;
    service.ProgSize = 100;
    service.ProgMask = 0xFFFF;
    // Refusal works both ways: a service record admits no verify, and an ordinary chip admits no
    // upgrade. The pairs hold copies made before the loop, so the second case still has the
    // ordinary chip after setChip has installed the service record.
    for (const auto& [record, kind] : {std::pair{service, JobKind::kVerify}, std::pair{chip, JobKind::kUpgrade}}) {
        setChip(record);
        const JobOutcome outcome = runner.runJob({kind, 0, {}});
        EXPECT_EQ(outcome.status, JobStatus::kRefused);
        EXPECT_EQ(cp1251::toUtf8(outcome.refusal), "В выполнении отказано. Неправильно выбран тип микросхемы.");
        // The dialog is never opened, so the refusal text reaches the caller through the outcome
        // alone.
        EXPECT_EQ(dialog.opened, 0);
        EXPECT_TRUE(port.writes.empty());
    }
}

TEST_F(Jobs, AFailedVerifyListsTheDifferingWords) {
    ChipRecord withFields = midRangeChip(100, 16);
    // The two lines describe the lowest two bits of the configuration word at 2007; the X
    // positions belong to no field. Configuration words are compared in described bits, so without
    // these lines the change made below would have nothing to be listed under.
    withFields.EditorLines[0] = "F00=002007-XXXXXXXXXXXXXX00-FOSC-LP";
    withFields.EditorLines[1] = "F00=002007-XXXXXXXXXXXXXX01-FOSC-XT";
    setChip(withFields);
    // The chip is blank; the image differs in two program words, one data
    // word, and in the configuration bits a field describes.
    std::string shown;
    ASSERT_TRUE(prog.editWord(40, "1234", shown));
    ASSERT_TRUE(prog.editWord(99, "0000", shown));
    ASSERT_TRUE(data.editWord(3, "12", shown));
    cfg.editWord(0, 0x3FFD);
    const JobOutcome outcome = runner.runJob({JobKind::kVerify, 0, {}});
    EXPECT_EQ(outcome.status, JobStatus::kChipFailure);
    EXPECT_EQ(cp1251::toUtf8(outcome.failingStep), "Верификация микросхемы.");
    // Each entry gives an address, then the image's word, then the chip's. Program addresses equal
    // the index, but data word 3 is listed at 0x2103 because its area starts at 0x2100. The blank
    // data word reads 0xFF, as wide as its mask, and 0x3FFD differs from 0x3FFF in bit 1, which
    // the field covers.
    EXPECT_EQ(outcome.differences, (std::vector<VerifyDifference>{{MemoryArea::kProgram, 40, 0x1234, 0x3FFF},
                                                                  {MemoryArea::kProgram, 99, 0x0000, 0x3FFF},
                                                                  {MemoryArea::kData, 0x2103, 0x12, 0xFF},
                                                                  {MemoryArea::kConfiguration, 0x2007, 0x3FFD, 0x3FFF}}));
    EXPECT_EQ(outcome.differenceCount, 4u);
}

TEST_F(Jobs, AFailedVerifyOfAProtectingConfigurationNamesTheLikelyCause) {
    ChipRecord protectable = midRangeChip(100, 16);
    protectable.EditorLines[0] = "F00=002007-XX1XXXXXXXXXXXXX-CP-Выкл"_w;
    protectable.EditorLines[1] = "F00=002007-XX0XXXXXXXXXXXXX-CP-Вкл"_w;
    setChip(protectable);
    for (const bool protecting : {false, true}) {
        SCOPED_TRACE(protecting);
        // The field is the third digit of sixteen, bit 13. 0x3FFF has it set, "Выкл", and 0x1FFF
        // has it clear, "Вкл". Nothing is programmed here: the cause is inferred from the
        // configuration in the image.
        cfg.editWord(0, protecting ? 0x1FFF : 0x3FFF);
        std::string shown;
        ASSERT_TRUE(prog.editWord(0, "1234", shown));
        const JobOutcome outcome = runner.runJob({JobKind::kVerify, 0, {}});
        EXPECT_EQ(outcome.status, JobStatus::kChipFailure);
        EXPECT_EQ(outcome.protectionLikely, protecting);
        Lines red{"Данные микросхемы не соответствуют загруженным данным.", "Задание прервано."};
        // The likely cause goes between the mismatch and the end line. The mismatch itself is
        // reported in both rounds, since program word 0 differs from the blank chip either way.
        if (protecting) red.insert(red.begin() + 1, "Вероятная причина: микросхема защищена от чтения (CP: Вкл).");
        EXPECT_EQ(dialog.redTexts(), red);
    }
}

// Programming a configuration that locks the chip is the operator's
// explicit choice, asked once a job before anything of it is sent; jobs
// that leave the configuration alone never ask.
TEST_F(Jobs, AProtectingConfigurationIsAskedForBeforeItIsProgrammed) {
    ChipRecord protectable = midRangeChip(100, 16);
    protectable.EditorLines[0] = "F00=002007-XX1XXXXXXXXXXXXX-CP-Выкл"_w;
    protectable.EditorLines[1] = "F00=002007-XX0XXXXXXXXXXXXX-CP-Вкл"_w;
    setChip(protectable);
    // Bit 13 clear selects "Вкл", so the image now holds a protecting configuration for the cases
    // below and for the user job after them.
    cfg.editWord(0, 0x1FFF);
    const struct {
        const char* name;
        JobKind kind;
        bool allowed;
        std::size_t asked;
        JobStatus status;
    } cases[] = {
        {"declined: nothing sent", JobKind::kProgramAll, false, 1, JobStatus::kCancelled},
        {"allowed: programmed", JobKind::kProgramCfg, true, 1, JobStatus::kDone},
        {"the program area alone", JobKind::kProgramProg, false, 0, JobStatus::kDone},
        {"a verify", JobKind::kVerify, false, 0, JobStatus::kDone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port.writes.clear();
        turns.protectionAsked.clear();
        turns.protectionAllowed = c.allowed;
        const JobOutcome outcome = runner.runJob({c.kind, 0, {}});
        EXPECT_EQ(outcome.status, c.status);
        ASSERT_EQ(turns.protectionAsked.size(), c.asked);
        if (c.asked != 0) {
            ASSERT_EQ(turns.protectionAsked[0].size(), 1u);
            EXPECT_EQ(cp1251::toUtf8(turns.protectionAsked[0][0].option), "Вкл");
        }
        // The question comes before the init: a declined job has sent nothing at all, while the
        // other three cases must have put frames on the line.
        EXPECT_EQ(port.writes.empty(), c.status == JobStatus::kCancelled);
    }

    // The user job: a declined run does not go and the dialog stays; once
    // allowed, later runs of the same job are not asked again.
    settings.UserJobSteps = {0, 0, 0, 1, 0, 0};
    turns.startPresses = 3;
    turns.protectionAsked.clear();
    int runs = 0;
    // Declines the first run and allows the second and third. Two questions are expected, not
    // three, because the consent given for the second run lasts for the rest of the job; the
    // configuration is then programmed twice.
    turns.onUserRun = [&](OperatorTurns::Marks&) { turns.protectionAllowed = ++runs >= 2; };
    port.writes.clear();
    runner.runJob({JobKind::kUserJob, 0, {}});
    EXPECT_EQ(turns.protectionAsked.size(), 2u);
    const Lines texts = dialog.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Задание прервано пользователем."), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Программирование конфигурации - Норма."), 2);
}

// Another type in the socket differs everywhere: a read or verify that
// finds another device ID says so in one red line instead. The revision
// bits, and a signature that names no type (erased, nothing answering), do
// not count.
TEST_F(Jobs, AnotherTypesDeviceIdIsAWrongChip) {
    ChipFactsTable table;
    // Gives the type the ID 0x0FC0 with the mask 0x3FE0, which leaves out the low five bits.
    // 0x0FC3 masks to 0x0FC0 and matches; 0x0E23 masks to 0x0E20 and is another type.
    table.add({chip.GroupName, chip.ChipName, ChipFacts{0x0FC0, 0x3FE0, std::nullopt, std::nullopt, 0}});
    session.setFactsTable(table);
    const struct {
        const char* deviceId;  // devsim's, none for a blank signature
        JobKind kind;
        bool wrong;
    } cases[] = {
        {"0E23", JobKind::kVerify, true},
        {"0E23", JobKind::kRead, true},
        {"0FC3", JobKind::kVerify, false},
        {nullptr, JobKind::kVerify, false},
        {"0E23", JobKind::kBlankCheck, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.deviceId ? c.deviceId : "blank") + " " + std::to_string(int(c.kind)));
        std::vector<std::string> args{"--no-line-time"};
        if (c.deviceId) args.insert(args.end(), {"--device-id", c.deviceId});
        useDevice(args);
        std::string shown;
        // Entered afresh in every case, since a read replaces the image. It also gives the verify
        // a word that differs from the chip, so the cases can tell a wrong chip from an ordinary
        // mismatch.
        ASSERT_TRUE(prog.editWord(0, "1234", shown));
        const JobOutcome outcome = runner.runJob({c.kind, 0, {}});
        EXPECT_EQ(outcome.wrongChip, c.wrong);
        if (c.wrong) {
            EXPECT_EQ(outcome.status, JobStatus::kChipFailure);
            // The wrong type takes the place of the word list: word 0 does differ, but listing it
            // would bury the real reason.
            EXPECT_TRUE(outcome.differences.empty());
            EXPECT_EQ(dialog.redTexts(), (Lines{"Ошибка! Неверный тип микросхемы: код устройства 0E23, у " +
                                                    cp1251::toUtf8(chip.ChipName) + " - 0FC0.",
                                                "Задание прервано."}));
        } else if (c.kind == JobKind::kVerify) {
            EXPECT_EQ(outcome.status, JobStatus::kChipFailure);  // the program word differs
            EXPECT_EQ(outcome.differenceCount, 1u);
        }
    }
}

// The factory's calibration word at the last program word: a job that
// erases or programs the chip reads it first and leaves it on the chip; an
// image with another word there replaces it only when the operator allows.
class CalibrationJobs : public Jobs {
protected:
    // Keeps what the job hands over for backup, in order, so a test can see both that the word was
    // recorded and that it was recorded once.
    struct Backup final : CalibrationBackup {
        void record(const ChipRecord&, std::uint32_t address, std::uint16_t word) override {
            recorded.push_back({address, word});
        }
        std::vector<std::pair<std::uint32_t, std::uint16_t>> recorded;
    };

    CalibrationJobs() {
        // 0x400 program words put the last one at 0x3FF, the address the facts table names for the
        // calibration word. The two numbers have to be changed together.
        ChipRecord calibrated = midRangeChip(0x400, 16);
        calibrated.ChipName = "CAL";
        calibrated.FunNames[0] = "Стирание"_w;
        setChip(calibrated);
        ChipFactsTable table;
        table.add({calibrated.GroupName, calibrated.ChipName, ChipFacts{std::nullopt, 0, 0x3FF, std::nullopt, 0}});
        session.setFactsTable(table);
        // Set after the base class has built the runner, so it works only as long as the runner
        // looks the backup up in env when a job runs.
        env.calibrationBackup = &backup;
        useDevice({"--no-line-time", "--calibration", "3FF=3480"});
    }
    // Reads the simulated chip's memory directly and not over the link, so the check does not lean
    // on the read step that the job itself uses.
    std::uint16_t chipWord() { return port.device()->memory().word(0x3FF, 0x3FFF); }
    void putImageWord(const char* word) {
        std::string shown;
        ASSERT_TRUE(prog.editWord(0x3FF, word, shown));
    }

    Backup backup;
};

TEST_F(CalibrationJobs, ProgrammingAndErasingKeepTheChipsWord) {
    const struct {
        const char* name;
        JobRequest request;
        const char* imageWord;  // the image's word at 3FF
        bool allowOverwrite;
        JobStatus status;
        std::uint16_t chipAfter;
        const char* line;
    } cases[] = {
        {"program, the image blank there", {JobKind::kProgramAll, 0, {}}, "3FFF", false, JobStatus::kDone, 0x3480,
         "Калибровочное слово 0003FF: 3480 (перенесено в образ)."},
        {"program the used blocks after an erase", {JobKind::kProgramProg, 0, {}, true}, "3FFF", false,
         JobStatus::kDone, 0x3480, "Калибровочное слово 0003FF: 3480 (перенесено в образ)."},
        {"erase", {JobKind::kFunction, 0, std::string("Стирание"_w)}, "3FFF", false, JobStatus::kDone, 0x3480,
         "Калибровочное слово 0003FF: 3480."},
        {"the image's own word, not allowed", {JobKind::kProgramAll, 0, {}}, "34FF", false, JobStatus::kRefused,
         0x3480,
         "Калибровочное слово 0003FF: 3480. Слово образа отличается: 34FF. Замена калибровочного слова не разрешена."},
        {"the image's own word, allowed", {JobKind::kProgramAll, 0, {}}, "34FF", true, JobStatus::kDone, 0x34FF,
         "Калибровочное слово 0003FF: 3480, заменяется словом образа 34FF."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh device for each case, because the cases write to the chip and the last one
        // replaces its calibration word; without it the result would depend on the order of the
        // table.
        useDevice({"--no-line-time", "--calibration", "3FF=3480"});
        // The first case carries the chip's 3480 into the image. Clearing takes that and the other
        // leftovers away and sets the reference to blank, which the check of the reference below
        // relies on.
        session.area(ChipSession::kProg).clearArea();
        std::string shown;
        ASSERT_TRUE(prog.editWord(0, "2805", shown));
        putImageWord(c.imageWord);
        turns.calibrationOverwriteAllowed = c.allowOverwrite;
        turns.calibrationAsked.clear();
        backup.recorded.clear();
        const JobOutcome outcome = runner.runJob(c.request);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(chipWord(), c.chipAfter);
        const Lines texts = dialog.texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.line), texts.end()) << ::testing::PrintToString(texts);
        // The operator is asked only when the image holds a word of its own that is not the
        // chip's. A blank 3FFF counts as no word, and the chip's is then filled in without a
        // question.
        EXPECT_EQ(turns.calibrationAsked.size(), std::string(c.imageWord) == "34FF" ? 1u : 0u);
        // The word is backed up in every case, the refused one included: it is recorded as soon as
        // it is read, before the job decides whether it may go on.
        EXPECT_EQ(backup.recorded, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{0x3FF, 0x3480}}));
        if (c.status == JobStatus::kDone) {
            // The outcome reports the word the chip ends up with, so after an allowed replacement
            // it is 34FF and not the factory's 3480.
            EXPECT_EQ(outcome.calibrationWord, c.chipAfter);
        }
        // The erase left the rest blank and the operator's image as it was,
        // the red mark of the word edited since the last read included: the
        // word goes back from words of the job's own.
        if (c.request.kind == JobKind::kFunction) {
            EXPECT_EQ(port.device()->memory().word(0, 0x3FFF), 0x3FFF);
            EXPECT_EQ(prog.image().data()[0], 0x2805);
            EXPECT_EQ(prog.reference().data()[0], 0x3FFF);
            EXPECT_NE(std::find(texts.begin(), texts.end(), "Восстановление заводских слов - Норма."), texts.end());
        }
    }
}

// A word already lost has nothing to keep: said in red, the job goes on.
TEST_F(CalibrationJobs, AnErasedWordIsSaidAndTheJobGoesOn) {
    // The device is started without a calibration word, so address 3FF reads blank. The outcome
    // then carries no word, and nothing may reach the backup, where a blank would pass for a
    // factory value.
    useDevice({"--no-line-time"});
    const JobOutcome outcome = runner.runJob({JobKind::kProgramAll, 0, {}});
    EXPECT_EQ(outcome.status, JobStatus::kDone);
    EXPECT_EQ(dialog.redTexts(), (Lines{"Калибровочное слово 0003FF стёрто в микросхеме: сохранять нечего."}));
    EXPECT_FALSE(outcome.calibrationWord);
    EXPECT_TRUE(backup.recorded.empty());
}

TEST_F(Jobs, UsedOnlyErasesThenSendsTheAreasUpToTheirLastUsedBlock) {
    ChipRecord erasable = midRangeChip(1000, 256);
    erasable.FunNames[0] = "Стирание микросхемы"_w;
    setChip(erasable);
    std::string shown;
    // A word the chip must lose: programmed whole first, blank in the image.
    ASSERT_TRUE(prog.editWord(700, "0001", shown));
    ASSERT_EQ(runner.runJob({JobKind::kProgramAll, 0, {}}).status, JobStatus::kDone);
    // Word 700 lies in block 21, far beyond the blocks that will be sent, so only the erase can
    // remove the 0001 programmed above. The whole verify at the end would fail if it were still
    // there.
    ASSERT_TRUE(prog.editWord(700, "3FFF", shown));
    ASSERT_TRUE(prog.editWord(3, "1234", shown));
    ASSERT_TRUE(prog.editWord(100, "0ABC", shown));  // in the fourth block of 32 words
    cfg.editWord(0, 0x3F32);
    port.writes.clear();

    JobRequest request{JobKind::kProgramAll, 0, {}};
    request.usedOnly = true;
    EXPECT_EQ(runner.runJob(request).status, JobStatus::kDone);
    // 1000 words make 32 blocks, and word 100 is in the fourth, so 4 are sent and 28 skipped.
    // Blocks two and three are blank but go out as well, since only the tail after the last used
    // block is left off.
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.", "Стирание микросхемы - Норма.",
                                     "Программирование программой области - Норма. Пропущено пустых блоков: 28.",
                                     "Программирование области данных - Норма. Пропущено пустых блоков: 4.",
                                     "Программирование идентификатора - Норма. Пропущено пустых блоков: 1.",
                                     "Программирование конфигурации - Норма.", "Задание выполнено."}))
        << ::testing::PrintToString(dialog.texts());
    // Four program blocks and the configuration's one went out.
    const std::vector<int> codes = sentCodes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x10), 5);
    // The chip holds the image and is blank elsewhere: a whole verify passes.
    EXPECT_EQ(runner.runJob({JobKind::kVerify, 0, {}}).status, JobStatus::kDone);
}

TEST_F(Jobs, UsedOnlyNeedsTheChipsErase) {
    JobRequest request{JobKind::kProgramAll, 0, {}};
    request.usedOnly = true;
    const JobOutcome outcome = runner.runJob(request);
    // Leaving out blank blocks is correct only on an erased chip. Where the chip offers no erase,
    // the job is refused before the first frame instead of quietly programming everything.
    EXPECT_EQ(outcome.status, JobStatus::kRefused);
    EXPECT_TRUE(port.writes.empty());
    // Without the setting the same chip programs as always.
    EXPECT_EQ(runner.runJob({JobKind::kProgramAll, 0, {}}).status, JobStatus::kDone);
}

// An erase before a job of one area would take the others with it: such a
// job programs as it always has, whatever the setting says.
TEST_F(Jobs, UsedOnlyNeverErasesForOneArea) {
    JobRequest request{JobKind::kProgramData, 0, {}};
    request.usedOnly = true;
    // The chip is the one refused in the test above, yet this job is done: for a single area the
    // setting is ignored, so the missing erase does not matter and the report counts no skipped
    // blocks.
    EXPECT_EQ(runner.runJob(request).status, JobStatus::kDone);
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.",
                                     "Программирование области данных - Норма.", "Задание выполнено."}))
        << ::testing::PrintToString(dialog.texts());
}

TEST_F(Jobs, FailFastEndsTheReadAtTheFirstDifference) {
    setChip(midRangeChip(1000, 16));
    std::string shown;
    ASSERT_TRUE(prog.editWord(70, "1234", shown));
    ASSERT_TRUE(prog.editWord(900, "0000", shown));
    // The order of the kinds matters. The verify needs the chip still blank, and the blank check
    // needs the image programmed, which happens at the start of the second round.
    for (const JobKind kind : {JobKind::kVerify, JobKind::kBlankCheck}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The chip is blank: the verify differs at word 70, the blank check
        // passes; programmed, the blank check fails at word 70.
        if (kind == JobKind::kBlankCheck) {
            ASSERT_EQ(runner.runJob({JobKind::kProgramProg, 0, {}}).status, JobStatus::kDone);
        }
        JobRequest request{kind, 0, {}};
        request.failFast = true;
        port.writes.clear();
        const JobOutcome outcome = runner.runJob(request);
        EXPECT_EQ(outcome.status, JobStatus::kChipFailure);
        // The entry gives the expected word first and the chip's word second. For the verify the
        // image's 0x1234 is expected; for the blank check the blank 0x3FFF is, so the two values
        // change places.
        const VerifyDifference first = kind == JobKind::kVerify
                                           ? VerifyDifference{MemoryArea::kProgram, 70, 0x1234, 0x3FFF}
                                           : VerifyDifference{MemoryArea::kProgram, 70, 0x3FFF, 0x1234};
        // Word 900 differs too but must not be listed, because the read ends before its block is
        // asked for.
        EXPECT_EQ(outcome.differences, std::vector<VerifyDifference>{first});
        const std::string expected = kind == JobKind::kVerify ? "1234" : "3FFF";
        const std::string read = kind == JobKind::kVerify ? "3FFF" : "1234";
        // The line stands second among the red ones, after the mismatch. The address is in hex:
        // word 70 is 000046.
        EXPECT_EQ(dialog.redTexts()[1], "Первое расхождение: 000046, ожидалось " + expected + ", прочитано " + read + ".");
        // Three blocks of 32 words were asked for, not thirty-two: the device
        // got its "stop" after the third.
        const std::vector<int> codes = sentCodes();
        // Word 70 lies in the third block, words 64 to 95. Each 0x31 asks for one block, and the
        // 0x23 after them is needed because the device has not reached the end of its data.
        EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x31), 3);
        EXPECT_EQ(codes.back(), 0x23);
    }
}

TEST_F(Jobs, VersionQueryAlone) {
    JobOutcome outcome = runner.runJob({JobKind::kVersion, 0, {}});
    EXPECT_EQ(outcome.status, JobStatus::kDone);
    EXPECT_EQ(outcome.deviceVersion, std::optional<std::string>("01/05"));
    // The query is a single frame with no init ahead of it, so it can be put to a device that no
    // job has started yet.
    EXPECT_EQ(sentCodes(), std::vector<int>{0x50});
    useScript({});
    outcome = runner.runJob({JobKind::kVersion, 0, {}});
    EXPECT_EQ(outcome.status, JobStatus::kLinkFailure);
    EXPECT_FALSE(outcome.deviceVersion);
    // A silent device is shown as question marks and the report has no error line; the failure is
    // told by the status and the missing version. The backslashes keep the question marks and the
    // slash from forming a trigraph.
    EXPECT_EQ(dialog.texts(), (Lines{"Текущая версия ВУ: ?\?/?\?"}));
}

}  // namespace
