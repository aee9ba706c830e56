#include "ops/jobrunner.h"

#include "chipdb/chiprecord.h"
#include "link/devicelink.h"
#include "link/eventpump.h"
#include "ops/devicesteps.h"
#include "ops/opstexts.h"
#include "session/staterecord.h"

namespace {
constexpr PanelColour kProgramColour{254, 152, 172};
constexpr PanelColour kReadColour{145, 200, 255};
constexpr PanelColour kFunctionColour{252, 217, 112};
constexpr PanelColour kUpgradeColour{251, 190, 130};
constexpr PanelColour kUserColour{147, 209, 215};
constexpr int kAutoCloseMs = 1000;

JobDialogSetup singleSetup(const JobLook& look) {
    JobDialogSetup setup;
    setup.colour = look.colour;
    setup.boxes[0] = {look.title, true, true, true};
    return setup;
}
}  // namespace

JobLook jobLook(const JobRequest& request) {
    switch (request.kind) {
        case JobKind::kProgramAll:
            return {std::string("Полное программирование микросхемы"_w), kProgramColour, false};
        case JobKind::kProgramProg:
            return {std::string("Программирование программной области"_w), kProgramColour, false};
        case JobKind::kProgramData:
            return {std::string("Программирование области данных"_w), kProgramColour, false};
        case JobKind::kProgramId:
            return {std::string("Программирование идентификатора"_w), kProgramColour, false};
        case JobKind::kProgramCfg:
            return {std::string("Программирование конфигурации"_w), kProgramColour, false};
        case JobKind::kRead:
            return {std::string("Чтение микросхемы"_w), kReadColour, true};
        case JobKind::kBlankCheck:
            return {std::string("Проверка микросхемы на чистоту"_w), kReadColour, true};
        case JobKind::kVerify:
            return {std::string("Верификация микросхемы"_w), kReadColour, true};
        case JobKind::kFunction:
            return {request.caption, kFunctionColour, false};
        case JobKind::kUpgrade:
            return {std::string("Обновление версии внешнего устройства"_w), kUpgradeColour, false};
        case JobKind::kUserJob:
            break;
    }
    return {{}, kUserColour, false};
}

JobRunner::JobRunner(JobEnvironment& env, JobDialog& dialog) : m_env(env), m_dialog(dialog) {}

void JobRunner::waitFor(const std::function<bool()>& done) {
    while (!done()) m_env.pump.waitForEvents();
}

void JobRunner::waitForStartOrCancel() {
    m_env.flags.JobStartFlag = 0;
    m_env.flags.JobCancelFlag = 0;
    waitFor([this] { return m_env.flags.JobStartFlag != 0 || m_env.flags.JobCancelFlag != 0; });
}

void JobRunner::waitForCancel() {
    m_env.flags.JobCancelFlag = 0;
    waitFor([this] { return m_env.flags.JobCancelFlag != 0; });
}

void JobRunner::runJob(const JobRequest& request) {
    switch (request.kind) {
        case JobKind::kUpgrade:
            runUpgrade();
            return;
        case JobKind::kUserJob:
            runUserJob();
            return;
        default:
            runSingle(request);
            return;
    }
}

std::vector<JobRunner::Step> JobRunner::singleSteps(const JobRequest& request) const {
    const ChipRecord& chip = m_env.chip;
    auto write = [](int kind) { return [kind](DeviceSteps& s) { return s.WriteArea(kind); }; };
    auto read = [](int mode) { return [mode](DeviceSteps& s) { return s.ReadChip(mode); }; };
    std::vector<Step> list;
    const bool all = request.kind == JobKind::kProgramAll;
    if ((all || request.kind == JobKind::kProgramProg) && chip.hasProgArea()) list.push_back(write(kAreaProg));
    if ((all || request.kind == JobKind::kProgramData) && chip.hasDataArea()) list.push_back(write(kAreaData));
    if ((all || request.kind == JobKind::kProgramId) && chip.hasIdArea()) list.push_back(write(kAreaId));
    if ((all || request.kind == JobKind::kProgramCfg) && chip.hasCfgArea()) list.push_back(write(kAreaCfg));
    if (request.kind == JobKind::kRead) list.push_back(read(kReadImage));
    if (request.kind == JobKind::kBlankCheck) list.push_back(read(kReadBlank));
    if (request.kind == JobKind::kVerify) list.push_back(read(kReadVerify));
    if (request.kind == JobKind::kFunction) {
        const std::string caption = request.caption;
        const int number = request.function;
        list.push_back([caption, number](DeviceSteps& s) { return s.RunFunction(caption, number); });
    }
    return list;
}

bool JobRunner::runSteps(DeviceSteps& steps, const std::vector<Step>& list) {
    if (steps.InitDevice() != kStepOk || m_env.flags.JobCancelFlag != 0) return false;
    for (const Step& step : list)
        if (step(steps) != kStepOk || m_env.flags.JobCancelFlag != 0) return false;
    return true;
}

void JobRunner::abortLine(std::string_view stoppedText) {
    m_dialog.ReportLine(m_env.flags.JobCancelFlag != 0 ? opstext::kJobCancelled : stoppedText, ReportColour::kRed);
    m_dialog.focusCancel();
}

void JobRunner::runSingle(const JobRequest& request) {
    const JobLook look = jobLook(request);
    m_dialog.openDialog(singleSetup(look));
    m_dialog.setStartButton(true, true);
    const OperatorSettings& settings = m_env.settings;
    if (look.asksBeforeRead ? settings.AskBeforeRead != 0 : settings.AskBeforeProgram != 0) {
        waitForStartOrCancel();
        if (m_env.flags.JobCancelFlag != 0) {
            // Nothing has gone to the device.
            m_dialog.closeDialog();
            return;
        }
    }
    m_dialog.setStartButton(false, false);
    m_dialog.focusCancel();
    m_env.flags.JobCancelFlag = 0;

    DeviceSteps steps(m_env, m_dialog, m_dialog);
    if (!runSteps(steps, singleSteps(request))) {
        abortLine(request.kind == JobKind::kBlankCheck ? opstext::kBlankJobStopped : opstext::kJobStopped);
        waitForCancel();
        m_dialog.closeDialog();
        return;
    }
    m_dialog.ReportLine(opstext::kJobDone, ReportColour::kBlack);
    m_dialog.focusCancel();
    if (settings.ShowReport != 0) {
        waitForCancel();
    } else {
        m_dialog.stopAutoClose();
        m_env.flags.JobCancelFlag = 0;
        m_env.flags.AutoCloseFlag = 0;
        m_dialog.startAutoClose(kAutoCloseMs);
        waitFor([this] { return m_env.flags.JobCancelFlag != 0 || m_env.flags.AutoCloseFlag != 0; });
        m_dialog.stopAutoClose();
    }
    m_dialog.closeDialog();
}

void JobRunner::runUpgrade() {
    m_dialog.openDialog(singleSetup(jobLook(JobRequest{JobKind::kUpgrade, 0, {}})));
    m_env.flags.JobCancelFlag = 0;
    m_dialog.setStartButton(false, false);
    DeviceSteps steps(m_env, m_dialog, m_dialog);
    steps.ReadDeviceVersion();
    if (m_env.flags.JobCancelFlag != 0) {
        abortLine(opstext::kJobStopped);
        waitForCancel();
        m_dialog.closeDialog();
        return;
    }
    m_dialog.setStartButton(true, true);
    m_dialog.ReportLine(opstext::kConfirm, ReportColour::kBlack);
    waitForStartOrCancel();
    if (m_env.flags.JobCancelFlag != 0) {
        m_dialog.closeDialog();
        return;
    }
    m_dialog.setStartButton(false, false);
    m_dialog.focusCancel();
    m_env.flags.JobCancelFlag = 0;
    if (m_env.chip.hasProgArea()) {
        if (steps.UpgradeDevice() != kStepOk || m_env.flags.JobCancelFlag != 0) {
            abortLine(opstext::kJobStopped);
            waitForCancel();
            m_dialog.closeDialog();
            return;
        }
    }
    m_dialog.ReportLine(opstext::kJobDone, ReportColour::kBlack);
    m_dialog.focusCancel();
    waitForCancel();
    m_dialog.closeDialog();
}

void JobRunner::runUserJob() {
    const ChipRecord& chip = m_env.chip;
    OperatorSettings& settings = m_env.settings;
    JobDialogSetup setup;
    setup.userJob = true;
    setup.colour = kUserColour;
    const std::string_view captions[] = {
        "Стирание микросхемы"_w,
        "Проверка микросхемы на чистоту"_w,
        "Программирование м/с (без конфигурации)"_w,
        "Программирование конфигурации"_w,
        "Верификация данных микросхемы"_w,
        "Программирование конфигурации"_w,
    };
    const bool enabled[] = {!chip.FunNames[0].empty(), true, true, chip.hasCfgArea(), true, chip.hasCfgArea()};
    for (int i = 0; i < JobDialogSetup::kBoxCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        setup.boxes[at] = {std::string(captions[i]), true, enabled[i], settings.UserJobSteps[at] != 0};
    }
    m_dialog.openDialog(setup);

    for (;;) {
        m_dialog.setStartButton(true, true);
        waitForStartOrCancel();
        if (m_env.flags.JobCancelFlag != 0) break;
        const auto marks = m_dialog.checkMarks();
        for (std::size_t i = 0; i < marks.size(); ++i) settings.UserJobSteps[i] = marks[i] ? 1 : 0;
        m_dialog.setStartButton(true, false);
        m_dialog.focusCancel();
        m_env.flags.JobCancelFlag = 0;

        std::vector<Step> list;
        // A disabled box keeps its stored mark but runs nothing.
        if (marks[0] && enabled[0]) {
            const std::string name = chip.FunNames[0];
            list.push_back([name](DeviceSteps& s) { return s.RunFunction(name, 0); });
        }
        if (marks[1]) list.push_back([](DeviceSteps& s) { return s.ReadChip(kReadBlankTest); });
        if (marks[2]) {
            if (chip.hasProgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(kAreaProg); });
            if (chip.hasDataArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(kAreaData); });
            if (chip.hasIdArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(kAreaId); });
        }
        if (marks[3] && chip.hasCfgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(kAreaCfg); });
        if (marks[4]) {
            const int mode = marks[3] ? kReadVerify : kReadVerifyNoCfg;
            list.push_back([mode](DeviceSteps& s) { return s.ReadChip(mode); });
        }
        if (marks[5] && chip.hasCfgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(kAreaCfg); });

        DeviceSteps steps(m_env, m_dialog, m_dialog);
        if (runSteps(steps, list)) {
            m_dialog.ReportLine(opstext::kJobDone, ReportColour::kBlack);
            m_dialog.focusCancel();
        } else {
            abortLine(opstext::kJobStopped);
        }
    }
    m_dialog.closeDialog();
}
