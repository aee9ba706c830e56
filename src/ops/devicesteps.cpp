#include "ops/devicesteps.h"

#include <algorithm>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/tmyhexarea.h"
#include "link/devicelink.h"
#include "link/linktexts.h"
#include "ops/opstexts.h"

namespace {
constexpr int kMaxResends = 3;
constexpr int kLastFunction = 15;

std::string errorOf(const std::string& componentText) {
    return componentText.empty() ? std::string(opstext::kProcessingError) : componentText;
}

// "AAAAAA/VVVV" of an error answer: the address and the word.
std::string addressAndWord(std::string_view data) {
    std::string out(data.substr(0, std::min<std::size_t>(6, data.size())));
    out += '/';
    if (data.size() > 6) out += data.substr(6, 4);
    return out;
}

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string out(a);
    out += b;
    out += c;
    return out;
}

std::int64_t wordsIn(std::string_view text) {
    return text.size() > kDataTextAddressDigits
               ? static_cast<std::int64_t>((text.size() - kDataTextAddressDigits) / kDataTextWordDigits)
               : 0;
}

struct ReadTitles {
    std::string_view title;
    std::string_view done;
    std::string_view differs;
};

ReadTitles readTitles(int mode) {
    switch (mode) {
        case kReadImage:
            return {"Чтение микросхемы."_w, "Чтение микросхемы - Норма."_w, {}};
        case kReadVerify:
        case kReadVerifyNoCfg:
            return {"Верификация микросхемы."_w, "Верификация микросхемы - Норма."_w,
                    "Данные микросхемы не соответствуют загруженным данным."_w};
        default:
            return {"Проверка микросхемы на чистоту."_w, "Проверка микросхемы на чистоту - Норма."_w,
                    "Данные микросхемы не соответствуют шаблону чистоты."_w};
    }
}
}  // namespace

DeviceSteps::DeviceSteps(JobEnvironment& env, JobReport& report, JobGauge& gauge)
    : m_env(env), m_report(report), m_gauge(gauge) {}

void DeviceSteps::setGauge(int maximum) {
    m_gaugeMax = std::max(maximum, 0);
    m_progress = 0;
    m_gauge.setGauge(0, maximum, 0);
}

void DeviceSteps::advanceGauge(std::int64_t by) {
    m_progress += by;
    m_gauge.setGauge(0, static_cast<int>(m_gaugeMax), static_cast<int>(std::min(m_progress, m_gaugeMax)));
}

void DeviceSteps::sendStopNoWait() { m_env.link.SendMnemonic("Stop", ""); }

template <typename Send>
DeviceSteps::Answer DeviceSteps::ask(Send send) {
    LinkFlags& flags = m_env.link.flags();
    for (int counter = 0;;) {
        flags.LinkAbortFlag = 0;
        std::string sendError = send();
        if (!sendError.empty()) {
            // A write given up because "Отмена" was pressed meanwhile is the
            // operator's stop, not a fault of the line.
            if (flags.LinkAbortFlag != 0) return {{}, {}, {}, true};
            return {{}, {}, std::move(sendError), false};
        }
        AwaitedAnswer got = m_env.link.AwaitAnswer();
        if (got.userAbort) return {{}, {}, {}, true};
        if (!got.error.empty()) return {{}, {}, std::move(got.error), false};
        if (got.mnemonic == "RequestSE") {
            if (++counter > kMaxResends) return {{}, {}, std::string(opstext::kChannelFaulty), false};
            continue;
        }
        return {std::move(got.mnemonic), std::move(got.data), {}, false};
    }
}

DeviceSteps::Answer DeviceSteps::askMnemonic(std::string_view mnemonic) {
    return ask([&] { return m_env.link.SendMnemonic(mnemonic, ""); });
}

CommandOutcome DeviceSteps::CommandExchange(std::string_view mnemonic) {
    CommandOutcome out;
    DeviceLink& link = m_env.link;
    if (link.DrainInput()) {
        out.userAbort = true;
        return out;
    }
    // A late answer to an earlier request must not pass for this command's.
    out.error = link.Resynchronise(out.userAbort);
    if (out.userAbort || !out.error.empty()) return out;
    for (int counter = 0;;) {
        link.flags().LinkAbortFlag = 0;
        out.error = link.SendMnemonic(mnemonic, "");
        if (!out.error.empty()) {
            if (link.flags().LinkAbortFlag != 0) {
                out.error.clear();
                out.userAbort = true;
            }
            return out;
        }
        AwaitedAnswer got = link.AwaitAnswer();
        if (got.userAbort) {
            out.userAbort = true;
            return out;
        }
        if (!got.error.empty()) {
            out.error = std::move(got.error);
            return out;
        }
        if (got.mnemonic == "RequestSE") {
            if (++counter <= kMaxResends) continue;
            out.error = linktext::kChannelFault;
            return out;
        }
        if (got.mnemonic != "YesCommand") out.error = opstext::kAlgorithm;
        return out;
    }
}

std::uint8_t DeviceSteps::InitDevice() {
    ReportLine(opstext::kInitTitle, ReportColour::kBlack);
    const CommandOutcome init = CommandExchange("Init");
    if (init.userAbort) return kStepOk;
    if (!init.error.empty()) {
        ReportLine(init.error, ReportColour::kRed);
        return kStepFailed;
    }
    ReplaceReportLine(opstext::kInitDone, ReportColour::kBlack);
    return kStepOk;
}

bool DeviceSteps::nextBlock(int kind, int words, std::string& block, std::string& error) {
    block.clear();
    const ChipRecord& chip = m_env.chip;
    if (kind == kAreaCfg) {
        if (!chip.hasCfgArea() || m_env.image.cfg == nullptr) return true;
        bool done = false;
        block = m_env.image.cfg->myReadConfig(words, done);
        return true;
    }
    TMyHexArea* area = m_env.image.presentAreas(chip)[static_cast<std::size_t>(kind)];
    if (area == nullptr) return true;
    DataText text;
    if (!area->myReadData(words, text)) {
        error = errorOf(area->prStError());
        return false;
    }
    block = std::move(text);
    return true;
}

std::uint8_t DeviceSteps::WriteArea(int kind) {
    if (kind < kAreaProg || kind > kAreaCfg) return kStepFailed;
    const ChipRecord& chip = m_env.chip;
    struct Row {
        std::string_view title;
        std::string_view done;
        std::uint32_t size;
        std::uint16_t mask;
    };
    const Row rows[] = {
        {"Программирование программой области."_w, "Программирование программой области - Норма."_w, chip.ProgSize,
         chip.ProgMask},
        {"Программирование области данных."_w, "Программирование области данных - Норма."_w, chip.DataSize,
         chip.DataMask},
        {"Программирование идентификатора."_w, "Программирование идентификатора - Норма."_w, chip.IdSize, chip.IdMask},
        {"Программирование конфигурации."_w, "Программирование конфигурации - Норма."_w, chip.CfgSize, chip.CfgMask},
    };
    const Row& row = rows[kind];
    // A full block is 68 payload bytes either way: 64 byte-wide words or 32
    // words of two bytes.
    const bool wide = row.size != 0 && row.mask > 0xFF;
    return writeWords({row.title, row.done, "Prog", row.size, wide ? 32 : 64, wide ? 2 : 1, false}, kind);
}

std::uint8_t DeviceSteps::UpgradeDevice() {
    // The firmware always goes out two bytes a word, whatever the mask.
    return writeWords({opstext::kUpgradeTitle, opstext::kUpgradeDone, "UpGrade", m_env.chip.ProgSize, 32, 2, true},
                      kAreaProg);
}

std::uint8_t DeviceSteps::writeWords(const WriteJob& job, int kind) {
    ReportLine(job.title, ReportColour::kBlack);
    std::uint8_t result = kStepOk;
    setGauge(static_cast<int>(std::min<std::uint32_t>(job.size, 0x7FFFFFFF)));
    const ChipRecord& chip = m_env.chip;
    if (kind == kAreaCfg) {
        if (chip.hasCfgArea() && m_env.image.cfg != nullptr) m_env.image.cfg->myPntBegin();
    } else {
        if (TMyHexArea* area = m_env.image.presentAreas(chip)[static_cast<std::size_t>(kind)]) area->myDataBegin();
    }

    const CommandOutcome start = CommandExchange(job.command);
    if (start.userAbort) return kStepOk;
    if (!start.error.empty()) {
        ReportLine(start.error, ReportColour::kRed);
        return kStepFailed;
    }
    // Errors of the request and data phases: the red line, then "stop"
    // without waiting, since the device may be anywhere in its loop.
    auto fail = [this](std::string_view text) {
        ReportLine(text, ReportColour::kRed);
        sendStopNoWait();
        return std::uint8_t{kStepFailed};
    };
    auto cancelled = [this] {
        sendStopNoWait();
        return std::uint8_t{kStepOk};
    };

    const Answer request = askMnemonic("YesPrm");
    if (request.userAbort) return cancelled();
    if (!request.error.empty()) return fail(request.error);
    if (request.mnemonic != "RequestData") return fail(opstext::kAlgorithm);

    for (;;) {
        std::string block;
        std::string error;
        if (!nextBlock(kind, job.blockWords, block, error)) return fail(error);
        if (block.empty()) break;
        const Answer answer = ask([&] { return m_env.link.SendDataBlock(block, job.format); });
        if (answer.userAbort) return cancelled();
        if (!answer.error.empty()) return fail(answer.error);
        advanceGauge(job.blockWords);
        if (answer.mnemonic == "RequestData") continue;
        if (answer.mnemonic != "ErrorWrite") return fail(opstext::kAlgorithm);
        ReportLine(job.upgrade ? joined(opstext::kUpgradeError, answer.data, ".")
                               : joined(opstext::kProgError, addressAndWord(answer.data), "."),
                   ReportColour::kRed);
        result = kStepFailed;
        break;
    }

    const CommandOutcome stop = CommandExchange("Stop");
    if (stop.userAbort) return result;
    if (!stop.error.empty()) {
        ReportLine(stop.error, ReportColour::kRed);
        return kStepFailed;
    }
    if (result == kStepOk) ReplaceReportLine(job.done, ReportColour::kBlack);
    return result;
}

BlockCheck DeviceSteps::VerifyBlock(std::string_view text, int mode) {
    bool equal = false;
    const AreaWalkResult walk = WalkAreas(
        m_env.chip, m_env.image,
        [&](TMyHexArea& area, ChipImage::AreaView view, bool& allInside) {
            // The signature is the chip's own and never the operator's to match.
            const bool sign = view == ChipImage::kSign;
            bool same = false;
            const bool ok = sign ? area.myVerifTest(text, same, allInside) : area.myVerifRead(text, same, allInside);
            equal = sign || same;
            return ok;
        },
        [&](ConfigGrid& grid, bool& outside) {
            bool same = false;
            const bool ok = grid.myVerifData(text, outside, same);
            equal = mode == kReadVerifyNoCfg || same;
            return ok;
        });
    return {walk.taken, walk.taken && equal, walk.error};
}

BlockCheck DeviceSteps::BlankBlock(std::string_view text, int mode) {
    bool blank = false;
    const AreaWalkResult walk = WalkAreas(
        m_env.chip, m_env.image,
        [&](TMyHexArea& area, ChipImage::AreaView view, bool& allInside) {
            const bool sign = view == ChipImage::kSign;
            // Only the reading blank check keeps the words as the reference.
            const bool keep = mode == kReadBlank && !sign;
            bool empty = false;
            const bool ok = keep ? area.myBlankRead(text, empty, allInside) : area.myBlankTest(text, empty, allInside);
            blank = sign || empty;
            return ok;
        },
        [&](ConfigGrid& grid, bool& outside) { return grid.myBlankData(text, outside, blank); });
    return {walk.taken, walk.taken && blank, walk.error};
}

std::uint8_t DeviceSteps::ReadChip(int mode) {
    if (mode < kReadImage || mode > kReadBlankTest) return kStepFailed;
    const ReadTitles titles = readTitles(mode);
    const ChipRecord& chip = m_env.chip;
    ReportLine(titles.title, ReportColour::kBlack);
    const std::int64_t total = static_cast<std::int64_t>(chip.ProgSize) + chip.DataSize + chip.IdSize + chip.SignSize +
                               chip.CfgSize;
    setGauge(static_cast<int>(std::min<std::int64_t>(total, 0x7FFFFFFF)));
    std::uint8_t result = kStepOk;

    const CommandOutcome start = CommandExchange("Read");
    if (start.userAbort) return kStepOk;
    if (!start.error.empty()) {
        ReportLine(start.error, ReportColour::kRed);
        return kStepFailed;
    }
    auto fail = [this](std::string_view text) {
        ReportLine(text, ReportColour::kRed);
        sendStopNoWait();
        return std::uint8_t{kStepFailed};
    };

    bool allEqual = true;
    for (;;) {
        const Answer answer = askMnemonic("RequestData");
        if (answer.userAbort) {
            sendStopNoWait();
            return kStepOk;
        }
        if (!answer.error.empty()) return fail(answer.error);
        if (answer.mnemonic == "Data") {
            BlockCheck check;
            if (mode == kReadImage) {
                PlaceResult placed = PlaceData(chip, m_env.image, answer.data);
                check = {placed.placed, true, std::move(placed.error)};
            } else if (mode == kReadVerify || mode == kReadVerifyNoCfg) {
                check = VerifyBlock(answer.data, mode);
            } else {
                check = BlankBlock(answer.data, mode);
            }
            allEqual = allEqual && check.equal;
            if (check.error.empty() && !check.inArea) check.error = opstext::kWrongChipData;
            if (!check.error.empty()) {
                ReportLine(check.error, ReportColour::kRed);
                result = kStepFailed;
                break;
            }
            advanceGauge(wordsIn(answer.data));
            continue;
        }
        if (answer.mnemonic == "ErrorRead") {
            ReportLine(joined(opstext::kReadError, addressAndWord(answer.data), "."), ReportColour::kRed);
            result = kStepFailed;
            break;
        }
        // The device has sent everything.
        if (answer.mnemonic == "Stop") break;
        return fail(opstext::kAlgorithm);
    }

    if (result == kStepFailed) {
        const CommandOutcome stop = CommandExchange("Stop");
        if (!stop.userAbort && !stop.error.empty()) ReportLine(stop.error, ReportColour::kRed);
        return kStepFailed;
    }
    if (mode == kReadImage || allEqual) {
        ReplaceReportLine(titles.done, ReportColour::kBlack);
        return kStepOk;
    }
    ReportLine(titles.differs, ReportColour::kRed);
    return kStepFailed;
}

std::uint8_t DeviceSteps::RunFunction(std::string_view title, int number) {
    if (number < 0 || number > kLastFunction) return kStepFailed;
    ReportLine(joined(title, "."), ReportColour::kBlack);
    setGauge(100);
    auto fail = [this](std::string_view text) {
        ReportLine(text, ReportColour::kRed);
        return std::uint8_t{kStepFailed};
    };
    const Answer started = askMnemonic("Function" + std::to_string(number));
    if (started.userAbort) return kStepOk;
    if (!started.error.empty()) return fail(started.error);
    if (started.mnemonic != "YesWork") return fail(opstext::kAlgorithm);

    // The device must finish, or answer, within the wait of each "yesprm".
    const Answer done = askMnemonic("YesPrm");
    if (done.userAbort) return kStepOk;
    if (!done.error.empty()) return fail(done.error);
    if (done.mnemonic == "ErrorChip") return fail(opstext::kChipSilent);
    if (done.mnemonic != "YesCommand") return fail(opstext::kAlgorithm);
    ReplaceReportLine(joined(title, opstext::kNormal), ReportColour::kBlack);
    return kStepOk;
}

void DeviceSteps::ReadDeviceVersion() {
    ReportLine(opstext::kVersionTitle, ReportColour::kBlack);
    const Answer answer = askMnemonic("RequestVers");
    if (answer.userAbort) return;
    // The loop's error texts are not shown: the operator decides on the
    // upgrade with or without the version.
    std::string text(opstext::kVersionUnknown);
    if (answer.error.empty() && answer.mnemonic == "Version" && answer.data.size() >= 4)
        text = joined(opstext::kVersion, std::string_view(answer.data).substr(0, 2),
                      joined("/", std::string_view(answer.data).substr(2, 2)));
    ReplaceReportLine(text, ReportColour::kRed);
}
