#include "ops/jobrunner.h"

#include <chrono>
#include <tuple>
#include <utility>

#include "chipdb/chiprecord.h"
#include "config/protection.h"
#include "image/areaimage.h"
#include "ops/devicesteps.h"
#include "ops/opstexts.h"
#include "session/chipsession.h"
#include "session/staterecord.h"
#include "text/hextext.h"

namespace {
constexpr PanelColour kProgramColour{254, 152, 172};
constexpr PanelColour kReadColour{145, 200, 255};
constexpr PanelColour kFunctionColour{252, 217, 112};
constexpr PanelColour kUpgradeColour{251, 190, 130};
constexpr PanelColour kUserColour{147, 209, 215};
constexpr int kAutoCloseMs = 1000;

// The report line of a detection: the chips of the database the device ID
// read names, every one where parts share an ID.
std::string detectedChipsLine(std::uint16_t id, const std::vector<ChipFactsTable::Entry>& named) {
    std::string line = std::string(opstext::kDeviceIdOf) + ValueToHex(id, 4);
    if (named.empty()) return line + std::string(opstext::kNoChipWithId);
    for (std::size_t i = 0; i < named.size(); ++i)
        line += (i == 0 ? ": " : ", ") + ChipRecord::qualifiedChipName(named[i].group, named[i].chip);
    return line + ".";
}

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
        case JobKind::kDetect:
            return {std::string("Определение микросхемы"_w), kReadColour, true};
        case JobKind::kUserJob:
        case JobKind::kVersion:
            break;
    }
    return {{}, kUserColour, false};
}

JobRunner::JobRunner(JobEnvironment& env, JobDisplay& display, OperatorTurns& turns)
    : m_env(env), m_display(display), m_turns(turns), m_report(display) {}

void JobRunner::KeptReport::ReportLine(std::string_view text, ReportColour colour) {
    lines.push_back({std::string(text), colour});
    m_shown.ReportLine(text, colour);
}

void JobRunner::KeptReport::ReplaceReportLine(std::string_view text, ReportColour colour) {
    if (!lines.empty()) lines.pop_back();
    lines.push_back({std::string(text), colour});
    m_shown.ReplaceReportLine(text, colour);
}

JobOutcome JobRunner::runJob(const JobRequest& request, JobEndRecord record) {
    m_record = std::move(record);
    m_outcome = JobOutcome{};
    m_report.lines.clear();
    m_protectionAllowed = false;
    m_calibration.reset();
    m_factoryBits.reset();
    if (const std::string_view refusal = JobRefusal(m_env.session.chip(), request); !refusal.empty()) {
        m_outcome.status = JobStatus::kRefused;
        m_outcome.refusal = refusal;
        return m_outcome;
    }
    switch (request.kind) {
        case JobKind::kUpgrade:
            runUpgrade();
            break;
        case JobKind::kUserJob:
            runUserJob();
            break;
        case JobKind::kVersion:
            runVersion();
            break;
        default:
            runSingle(request);
            break;
    }
    if (m_calibration && m_calibration->kept()) {
        m_outcome.calibrationWord = m_calibration->kept();
        m_outcome.calibrationAddress = *m_calibration->address();
    }
    m_outcome.report = std::move(m_report.lines);
    m_report.lines.clear();
    return m_outcome;
}

void JobRunner::keepCalibration(std::vector<Step>& list, bool erases, bool programs, bool programsConfig) {
    m_calibration.emplace(m_env, m_turns, m_report);
    m_factoryBits.emplace(m_env, m_turns, m_report);
    // Read first, written back after an erase that writes nothing over
    // them, checked last.
    std::vector<Step> before;
    std::vector<Step> after;
    for (const auto& [keeper, writes] : {std::pair<FactoryKeeper*, bool>{&*m_calibration, programs},
                                         std::pair<FactoryKeeper*, bool>{&*m_factoryBits, programsConfig}}) {
        if (!keeper->applies() || (!erases && !writes)) continue;
        before.push_back([keeper, writes](DeviceSteps& s) { return keeper->keep(s, writes); });
        if (erases && !writes) after.push_back([keeper](DeviceSteps& s) { return keeper->restore(s); });
        after.push_back([keeper](DeviceSteps& s) { return keeper->check(s); });
    }
    list.insert(list.begin(), before.begin(), before.end());
    list.insert(list.end(), after.begin(), after.end());
}

std::vector<JobRunner::Step> JobRunner::singleSteps(const JobRequest& request) {
    const ChipRecord& chip = m_env.session.chip();
    // Only a job that programs every area may erase the chip first: the
    // erase would take the areas another job leaves alone with it.
    const bool usedOnly = request.usedOnly && request.kind == JobKind::kProgramAll;
    const bool keeps = (request.keepData || request.keepId) && request.kind == JobKind::kProgramAll;
    const bool failFast = request.failFast;
    auto write = [usedOnly](AreaKind kind) {
        return [kind, usedOnly](DeviceSteps& s) { return s.WriteArea(kind, usedOnly); };
    };
    auto read = [failFast](ReadMode mode) {
        return [mode, failFast](DeviceSteps& s) { return s.ReadChip(mode, failFast); };
    };
    std::vector<Step> list;
    const bool all = request.kind == JobKind::kProgramAll;
    if (usedOnly || keeps) {
        // The blocks left out must be blank on the chip too; the areas kept
        // go back onto an erased chip.
        const std::string erase = chip.FunNames[0];
        list.push_back([erase](DeviceSteps& s) { return s.RunFunction(erase, 0); });
    }
    if ((all || request.kind == JobKind::kProgramProg) && chip.hasProgArea())
        list.push_back(write(AreaKind::kAreaProg));
    if ((all || request.kind == JobKind::kProgramData) && chip.hasDataArea() && !(keeps && request.keepData))
        list.push_back(write(AreaKind::kAreaData));
    if ((all || request.kind == JobKind::kProgramId) && chip.hasIdArea() && !(keeps && request.keepId))
        list.push_back(write(AreaKind::kAreaId));
    if ((all || request.kind == JobKind::kProgramCfg) && chip.hasCfgArea()) list.push_back(write(AreaKind::kAreaCfg));
    if (request.kind == JobKind::kRead) list.push_back(read(ReadMode::kReadImage));
    if (request.kind == JobKind::kBlankCheck) list.push_back(read(ReadMode::kReadBlank));
    if (request.kind == JobKind::kVerify) list.push_back(read(ReadMode::kReadVerify));
    if (request.kind == JobKind::kDetect) {
        std::optional<std::uint16_t>* word = &m_outcome.deviceIdRead;
        list.push_back([word](DeviceSteps& s) { return s.ReadDeviceId(*word); });
        list.push_back([this, word](DeviceSteps&) {
            if (*word) {
                const ChipSession& session = m_env.session;
                m_report.ReportLine(
                    detectedChipsLine(**word, session.factsTable().chipsNamedBy(**word, session.chip().SignMask)),
                    ReportColour::kBlack);
            }
            return std::uint8_t{kStepOk};
        });
    }
    if (request.kind == JobKind::kFunction) {
        const std::string caption = request.caption;
        const int number = request.function;
        list.push_back([caption, number](DeviceSteps& s) { return s.RunFunction(caption, number); });
    }
    if (keeps) keepAreas(list, request);
    const bool erases = usedOnly || keeps || (request.kind == JobKind::kFunction && request.function == 0);
    keepCalibration(list, erases, all || request.kind == JobKind::kProgramProg,
                    all || request.kind == JobKind::kProgramCfg);
    return list;
}

void JobRunner::keepAreas(std::vector<Step>& list, const JobRequest& request) {
    m_keptData.clear();
    m_keptId.clear();
    std::vector<Step> reads;
    for (const auto& [wanted, kind, view, kept] :
         {std::tuple{request.keepData, AreaKind::kAreaData, ChipSession::kData, &m_keptData},
          std::tuple{request.keepId, AreaKind::kAreaId, ChipSession::kId, &m_keptId}}) {
        if (!wanted) continue;
        reads.push_back([kind, kept](DeviceSteps& s) { return s.ReadAreaWords(kind, *kept); });
        list.push_back([kind, kept](DeviceSteps& s) { return s.WriteOwnWords(kind, *kept); });
        // The image takes the chip's words, so that it is what the chip holds.
        AreaImage* area = &m_env.session.area(view);
        list.push_back([area, kept](DeviceSteps&) {
            for (const DataText& run : DataTextRuns(*kept)) {
                bool inside = true;
                if (!area->placeWords(run, inside)) return std::uint8_t{kStepFailed};
            }
            area->refreshView();
            return std::uint8_t{kStepOk};
        });
    }
    list.insert(list.begin(), reads.begin(), reads.end());
    list.push_back([](DeviceSteps& s) { return s.ReadChip(ReadMode::kReadVerify); });
}

bool JobRunner::protectionAllowed(bool programsConfig) {
    if (!programsConfig || !m_env.session.chip().hasCfgArea() || m_protectionAllowed) return true;
    const std::vector<ProtectionChoice> choices = ProtectingOptions(m_env.session.config());
    if (choices.empty()) return true;
    m_protectionAllowed = m_turns.allowProtection(choices);
    return m_protectionAllowed;
}

void JobRunner::beginSteps(bool keepStartButton) {
    m_display.setStartButton(keepStartButton, false);
    m_display.focusCancel();
    m_turns.clearCancel();
}

bool JobRunner::runSteps(DeviceSteps& steps, const std::vector<Step>& list) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = [&] {
        if (steps.InitDevice() != kStepOk || m_turns.cancelRequested()) return false;
        for (const Step& step : list)
            if (step(steps) != kStepOk || m_turns.cancelRequested()) return false;
        return true;
    }();
    m_outcome.stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return done;
}

void JobRunner::noteStopped(const DeviceSteps& steps) {
    m_outcome.failingStep = steps.failingStep();
    m_outcome.differences = steps.differences();
    m_outcome.differenceCount = steps.differenceCount();
    m_outcome.protectionLikely = steps.protectionLikely();
    m_outcome.wrongChip = steps.wrongChip();
    if (m_turns.cancelRequested()) {
        m_outcome.status = JobStatus::kCancelled;
    } else if (m_calibration && m_calibration->refused()) {
        // Nothing was written: the job cannot go as the image stands.
        m_outcome.status = JobStatus::kRefused;
        m_outcome.refusal = opstext::kCalibrationNotAllowed;
    } else {
        m_outcome.status = steps.lineFailed() ? JobStatus::kLinkFailure : JobStatus::kChipFailure;
    }
}

void JobRunner::abortLine(std::string_view stoppedText) {
    m_report.ReportLine(m_turns.cancelRequested() ? opstext::kJobCancelled : stoppedText, ReportColour::kRed);
    m_display.focusCancel();
}

bool JobRunner::recordEnd(std::string_view verdict, ReportColour colour) {
    if (!m_record) return true;
    JobOutcome ended = m_outcome;
    ended.report = m_report.lines;
    ended.report.push_back({std::string(verdict), colour});
    const std::string error = m_record(ended);
    if (error.empty()) return true;
    m_report.ReportLine(error, ReportColour::kRed);
    return false;
}

void JobRunner::endStopped(std::string_view stoppedText) {
    recordEnd(m_turns.cancelRequested() ? opstext::kJobCancelled : stoppedText, ReportColour::kRed);
    abortLine(stoppedText);
    m_turns.acknowledgeEnd(0);
    m_display.closeDialog();
}

void JobRunner::endDone(bool keepReport) {
    m_outcome.status = JobStatus::kDone;
    const bool recorded = recordEnd(opstext::kJobDone, ReportColour::kBlack);
    m_display.setGauge(0, 100, 100);
    m_report.ReportLine(opstext::kJobDone, ReportColour::kBlack);
    m_display.focusCancel();
    m_turns.acknowledgeEnd(keepReport || !recorded ? 0 : kAutoCloseMs);
    m_display.closeDialog();
}

void JobRunner::runSingle(const JobRequest& request) {
    const JobLook look = jobLook(request);
    m_display.openDialog(singleSetup(look));
    m_display.setStartButton(true, true);
    const OperatorSettings& settings = m_env.settings;
    if (look.asksBeforeRead ? settings.AskBeforeRead != 0 : settings.AskBeforeProgram != 0) {
        if (!m_turns.confirmStart()) {
            // Nothing has gone to the device.
            m_outcome.status = JobStatus::kCancelled;
            m_display.closeDialog();
            return;
        }
    }
    if (!protectionAllowed(ProgramsConfiguration(request))) {
        m_outcome.status = JobStatus::kCancelled;
        m_display.closeDialog();
        return;
    }
    beginSteps(false);

    DeviceSteps steps(m_env, m_report, m_display);
    if (!runSteps(steps, singleSteps(request))) {
        noteStopped(steps);
        endStopped(request.kind == JobKind::kBlankCheck ? opstext::kBlankJobStopped : opstext::kJobStopped);
        return;
    }
    endDone(settings.ShowReport != 0);
}

void JobRunner::runUpgrade() {
    m_display.openDialog(singleSetup(jobLook(JobRequest{JobKind::kUpgrade, 0, {}})));
    m_turns.clearCancel();
    m_display.setStartButton(false, false);
    DeviceSteps steps(m_env, m_report, m_display);
    m_outcome.deviceVersion = steps.ReadDeviceVersion();
    if (m_turns.cancelRequested()) {
        noteStopped(steps);
        endStopped(opstext::kJobStopped);
        return;
    }
    m_display.setStartButton(true, true);
    m_report.ReportLine(opstext::kConfirm, ReportColour::kBlack);
    if (!m_turns.confirmStart()) {
        m_outcome.status = JobStatus::kCancelled;
        m_display.closeDialog();
        return;
    }
    beginSteps(false);
    if (m_env.session.chip().hasProgArea()) {
        if (steps.UpgradeDevice() != kStepOk || m_turns.cancelRequested()) {
            noteStopped(steps);
            endStopped(opstext::kJobStopped);
            return;
        }
    }
    endDone(true);
}

void JobRunner::runVersion() {
    m_display.openDialog(JobDialogSetup{});
    m_display.setStartButton(false, false);
    m_turns.clearCancel();
    DeviceSteps steps(m_env, m_report, m_display);
    m_outcome.deviceVersion = steps.ReadDeviceVersion();
    if (m_outcome.deviceVersion)
        m_outcome.status = JobStatus::kDone;
    else
        m_outcome.status = m_turns.cancelRequested() ? JobStatus::kCancelled : JobStatus::kLinkFailure;
    m_display.closeDialog();
}

std::vector<JobRunner::Step> JobRunner::userSteps(const OperatorTurns::Marks& marks) {
    const ChipRecord& chip = m_env.session.chip();
    std::vector<Step> list;
    // A disabled box keeps its stored mark but runs nothing.
    if (marks[0] && !chip.FunNames[0].empty()) {
        const std::string name = chip.FunNames[0];
        list.push_back([name](DeviceSteps& s) { return s.RunFunction(name, 0); });
    }
    if (marks[1]) list.push_back([](DeviceSteps& s) { return s.ReadChip(ReadMode::kReadBlankTest); });
    if (marks[2]) {
        if (chip.hasProgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(AreaKind::kAreaProg); });
        if (chip.hasDataArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(AreaKind::kAreaData); });
        if (chip.hasIdArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(AreaKind::kAreaId); });
    }
    if (marks[3] && chip.hasCfgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(AreaKind::kAreaCfg); });
    if (marks[4]) {
        const ReadMode mode = marks[3] ? ReadMode::kReadVerify : ReadMode::kReadVerifyNoCfg;
        list.push_back([mode](DeviceSteps& s) { return s.ReadChip(mode); });
    }
    if (marks[5] && chip.hasCfgArea()) list.push_back([](DeviceSteps& s) { return s.WriteArea(AreaKind::kAreaCfg); });
    keepCalibration(list, marks[0] && !chip.FunNames[0].empty(), marks[2], marks[3] || marks[5]);
    return list;
}

void JobRunner::runUserJob() {
    const ChipRecord& chip = m_env.session.chip();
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
    OperatorTurns::Marks stored{};
    for (int i = 0; i < JobDialogSetup::kBoxCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        stored[at] = settings.UserJobSteps[at] != 0;
        setup.boxes[at] = {std::string(captions[i]), true, enabled[i], stored[at]};
    }
    m_display.openDialog(setup);

    // A job closed before its first run did nothing the operator wanted.
    m_outcome.status = JobStatus::kCancelled;
    for (;;) {
        m_display.setStartButton(true, true);
        const std::optional<OperatorTurns::Marks> marks = m_turns.nextUserRun(stored);
        if (!marks) break;
        stored = *marks;
        for (std::size_t i = 0; i < marks->size(); ++i) settings.UserJobSteps[i] = (*marks)[i] ? 1 : 0;
        if (!protectionAllowed((*marks)[3] || (*marks)[5])) {
            // The run does not go; the dialog stays for another choice.
            m_outcome = JobOutcome{};
            m_outcome.status = JobStatus::kCancelled;
            m_report.ReportLine(opstext::kJobCancelled, ReportColour::kRed);
            continue;
        }
        beginSteps(true);

        DeviceSteps steps(m_env, m_report, m_display);
        m_outcome = JobOutcome{};
        if (runSteps(steps, userSteps(*marks))) {
            m_outcome.status = JobStatus::kDone;
            m_display.setGauge(0, 100, 100);
            m_report.ReportLine(opstext::kJobDone, ReportColour::kBlack);
            m_display.focusCancel();
        } else {
            noteStopped(steps);
            abortLine(opstext::kJobStopped);
        }
    }
    m_display.closeDialog();
}
