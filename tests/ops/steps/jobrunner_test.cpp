// The jobs: what the dialog shows, when the device is first spoken to, how a
// job ends, the user job's boxes, and the firmware upgrade.

#include "opsfixture.h"

#include <algorithm>

#include "ops/jobrunner.h"
#include "text/hextext.h"

namespace {

using Lines = std::vector<std::string>;

class Jobs : public OpsFixture {
protected:
    Jobs() { useDevice(); }
    JobRunner runner{env, dialog};
};

TEST_F(Jobs, AskFirstAndCancelSendsNothing) {
    settings.AskBeforeProgram = 1;
    dialog.startPresses = 0;  // the operator presses "Отмена" at once
    runner.runJob({JobKind::kProgramAll, 0, {}});
    EXPECT_TRUE(port.writes.empty());
    EXPECT_FALSE(dialog.open);
    EXPECT_EQ(dialog.setup.colour, (PanelColour{254, 152, 172}));
    EXPECT_EQ(cp1251::toUtf8(dialog.setup.boxes[0].caption), "Полное программирование микросхемы");
    EXPECT_FALSE(dialog.setup.boxes[1].visible);
}

TEST_F(Jobs, SuccessEndsByReportOrAutoClose) {
    for (const bool showReport : {true, false}) {
        SCOPED_TRACE(showReport);
        settings.ShowReport = showReport;
        dialog.cancelPresses = 0;
        runner.runJob({JobKind::kVerify, 0, {}});
        EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.", "Верификация микросхемы - Норма.",
                                         "Задание выполнено."}));
        EXPECT_EQ(dialog.cancelPresses, showReport ? 1 : 0);
        EXPECT_EQ(dialog.autoCloseMs, showReport ? 0 : 1000);
        EXPECT_FALSE(dialog.autoCloseRunning);
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(Jobs, ProgramAllSkipsAbsentAreas) {
    setChip(midRangeChip(64, 0));
    runner.runJob({JobKind::kProgramAll, 0, {}});
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.",
                                     "Программирование программой области - Норма.",
                                     "Программирование идентификатора - Норма.",
                                     "Программирование конфигурации - Норма.", "Задание выполнено."}));
}

TEST_F(Jobs, FailingStepAndCancelEndLines) {
    const struct {
        const char* name;
        JobKind kind;
        std::vector<std::string> deviceArgs;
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
        if (c.cancelAfterWrites > 0) {
            EXPECT_EQ(sentCodes().back(), 0x23);
        }
    }
}

TEST_F(Jobs, UserJobBoxes) {
    chip.FunNames[0] = "Стирание микросхемы"_w;
    const struct {
        const char* name;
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
        chip.FunNames[0] = c.withErase ? std::string("Стирание микросхемы"_w) : std::string();
        settings.UserJobSteps = c.marks;
        dialog.startPresses = 1;
        runner.runJob({JobKind::kUserJob, 0, {}});
        EXPECT_TRUE(dialog.setup.userJob);
        EXPECT_EQ(dialog.setup.boxes[0].enabled, c.withErase);
        EXPECT_EQ(dialog.texts(), c.lines);
        EXPECT_FALSE(dialog.open);
    }
}

TEST_F(Jobs, UserJobRunsAgainAndSavesTheMarks) {
    settings.UserJobSteps = {0, 0, 0, 0, 1, 0};
    dialog.startPresses = 2;
    // The operator ticks the blank check before the second run.
    int runs = 0;
    pump.onWait = [&] {
        if (dialog.startVisible && dialog.startEnabled && dialog.startPresses == 1 && runs++ == 0) dialog.marks[1] = true;
        dialog.operate();
    };
    runner.runJob({JobKind::kUserJob, 0, {}});
    const Lines texts = dialog.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Задание выполнено."), 2);
    EXPECT_EQ(settings.UserJobSteps, (std::array<std::uint8_t, 6>{0, 1, 0, 0, 1, 0}));
}

TEST_F(Jobs, FirmwareUpgrade) {
    ChipRecord service;
    service.ProgType = ChipRecord::kServiceProgType;
    service.ProgSize = 100;
    service.ProgMask = 0xFFFF;
    setChip(service);
    for (const int presses : {1, 0}) {
        SCOPED_TRACE(presses);
        dialog.startPresses = presses;
        port.writes.clear();
        runner.runJob({JobKind::kUpgrade, 0, {}});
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
    prog.myClearArea();
    runner.runJob({JobKind::kRead, 0, {}});
    EXPECT_EQ(dialog.texts(), (Lines{"Инициализация внешнего устройства - Норма.", "Чтение микросхемы - Норма.",
                                     "Задание выполнено."}));
}

}  // namespace
