/*
 * Carries out the dialogue with the device for each step of a job: an opening command, then a loop
 * of requests or data blocks, then the end of that loop, with report and gauge kept up on the way.
 * Loop frames go through ask, while CommandExchange first clears old input and then expects
 * "YesCommand". The writing steps all end in writeWords, whatever the source of their blocks, and
 * the reading steps in ReadChip, which passes each block to the session, to m_findings or to the
 * capture map according to the mode. Gauge and capture range are set anew by the steps that use
 * them, but the first failing step and the line fault flag stay for the whole life of the object.
 */
#include "ops/devicesteps.h"

#include <algorithm>
#include <initializer_list>

#include "chipdb/chiprecord.h"
#include "config/configgrid.h"
#include "image/areaimage.h"
#include "link/devicelink.h"
#include "link/initdata.h"
#include "link/linktexts.h"
#include "link/resendloop.h"
#include "session/chipsession.h"

namespace {
using enum AreaKind;
using enum ReadMode;

// RunFunction accepts 0 up to and including this number, so the mnemonics run from "Function0" to
// "Function15".
constexpr int kLastFunction = 15;

// A component may fail without a text of its own; the general text then keeps the red line from
// being empty.
std::string errorOf(const std::string& componentText) {
    return componentText.empty() ? std::string(opstext::kProcessingError) : componentText;
}

// "AAAAAA/VVVV" of an error answer: the address and the word.
std::string addressAndWord(std::string_view data) {
    // "0000103FFF" becomes "000010/3FFF". An answer shorter than six digits still yields what it
    // holds followed by the slash.
    std::string out(data.substr(0, std::min<std::size_t>(6, data.size())));
    out += '/';
    // substr throws when its start lies past the end of the text, so the word is only cut out when
    // something follows the address.
    if (data.size() > 6) out += data.substr(6, 4);
    return out;
}

// The result owns its text, so a part may be a temporary such as the number from std::to_string in
// writeWords.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}
std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) { return joined({a, b, c}); }

// Counts whole words only, since the division drops an incomplete one. The size is tested first
// because it is unsigned: subtracting the address digits from a shorter text would wrap round to a
// huge count.
std::int64_t wordsIn(std::string_view text) {
    return text.size() > kDataTextAddressDigits
               ? static_cast<std::int64_t>((text.size() - kDataTextAddressDigits) / kDataTextWordDigits)
               : 0;
}

// differs stays empty for the modes that compare nothing; ReadChip does not reach its use for
// them.
struct ReadTitles {
    std::string_view title;
    std::string_view done;
    std::string_view differs;
};

ReadTitles readTitles(ReadMode mode) {
    switch (mode) {
        case kReadImage:
            return {"Чтение микросхемы."_w, "Чтение микросхемы - Норма."_w, {}};
        case kReadWord:
            return {"Чтение калибровочного слова."_w, "Чтение калибровочного слова - Норма."_w, {}};
        case kReadDeviceId:
            return {"Чтение идентификатора устройства."_w, "Чтение идентификатора устройства - Норма."_w, {}};
        case kReadKept:
            return {"Чтение сохраняемой области."_w, "Чтение сохраняемой области - Норма."_w, {}};
        case kReadVerify:
        case kReadVerifyNoCfg:
            return {"Верификация микросхемы."_w, "Верификация микросхемы - Норма."_w,
                    "Данные микросхемы не соответствуют загруженным данным."_w};
        // Any mode not named above is titled as a blank check, in step with ReadChip, which hands
        // the same modes to BlankBlock.
        default:
            return {"Проверка микросхемы на чистоту."_w, "Проверка микросхемы на чистоту - Норма."_w,
                    "Данные микросхемы не соответствуют шаблону чистоты."_w};
    }
}
}  // namespace

// The environment, report and gauge are held by reference, so they must outlive this object.
DeviceSteps::DeviceSteps(JobEnvironment& env, JobReport& report, JobGauge& gauge)
    : m_env(env), m_report(report), m_gauge(gauge), m_findings(env.session) {}

// Starts the count again at zero. m_gaugeMax is the ceiling advanceGauge clamps to, so a step
// calls this before its first block.
void DeviceSteps::setGauge(int maximum) {
    m_gaugeMax = std::max(maximum, 0);
    m_progress = 0;
    m_gauge.setGauge(0, maximum, 0);
}

// Writing counts full blocks even when the last one is short: 100 words in blocks of 64 add up to
// 128, and the clamp shows 100. The clamp also keeps the value within int, as the maximum came
// from one.
void DeviceSteps::advanceGauge(std::int64_t by) {
    m_progress += by;
    m_gauge.setGauge(0, static_cast<int>(m_gaugeMax), static_cast<int>(std::min(m_progress, m_gaugeMax)));
}

void DeviceSteps::sendStopNoWait() {
    // The stop is how a cancel ends the device's loop: the click that
    // raised the abort flag must not also give up this write, or the device
    // stays in its loop and takes the next job's frames for data.
    m_env.link.flags().LinkAbortFlag = 0;
    // No answer is read here. One that still arrives is left for a later CommandExchange, which
    // drains the input and resynchronises before it sends.
    m_env.link.SendMnemonic("Stop", "");
}

// The title is copied into m_stepTitle because the view may point at a temporary, as in
// RunFunction. It must run before the step's first failLine, which would otherwise name the
// previous step.
void DeviceSteps::beginStep(std::string_view title) {
    m_stepTitle = title;
    ReportLine(title, ReportColour::kBlack);
}

void DeviceSteps::failLine(std::string_view text, bool lineFault) {
    ReportLine(text, ReportColour::kRed);
    // An empty string means no step has failed yet, so a follow-up failure, such as a "Stop" that
    // also goes wrong, does not replace the first one.
    if (m_failingStep.empty()) m_failingStep = m_stepTitle;
    // Once set, the flag stays set: a later failure that is not the line's leaves it alone.
    m_lineFailed = m_lineFailed || lineFault;
}

// Reduces an exchange to one of three results: a cancel, an error text with its lineFault, or a
// mnemonic with data. Callers must test userAbort first, because a cancel leaves error and
// mnemonic empty and would otherwise look like an unexpected answer.
DeviceSteps::Answer DeviceSteps::ask(const std::function<std::uint8_t()>& send, std::string_view resendsSpent) {
    LinkFlags& flags = m_env.link.flags();
    ResendOutcome got = sendWithResends(
        [&] {
            // Cleared before each attempt, resends included, so that a flag found set after a
            // failed send was raised during that send and not left from earlier.
            flags.LinkAbortFlag = 0;
            return send();
        },
        [this] { return m_env.link.AwaitAnswer(); });
    if (got.sendResult != kSent) {
        // A write given up because "Отмена" was pressed meanwhile is the
        // operator's stop, not a fault of the line.
        if (flags.LinkAbortFlag != 0) return {{}, {}, {}, false, true};
        return {{}, {}, DeviceLink::sendErrorText(got.sendResult), DeviceLink::isLineFault(got.sendResult), false};
    }
    if (got.answer.userAbort) return {{}, {}, {}, false, true};
    // Whatever goes wrong while waiting counts as a line fault, and so does a device that still
    // asks for a repeat after the last resend. An answer that arrives well but does not fit is
    // judged by the caller and is not one.
    if (!got.answer.error.empty()) return {{}, {}, std::move(got.answer.error), true, false};
    if (got.resendsSpent) return {{}, {}, std::string(resendsSpent), true, false};
    return {std::move(got.answer.mnemonic), std::move(got.answer.data), {}, false, false};
}

// For requests without data: it sends at once, without the draining and resynchronising that
// CommandExchange does beforehand.
DeviceSteps::Answer DeviceSteps::askMnemonic(std::string_view mnemonic) {
    return ask([&] { return m_env.link.sendMnemonicCode(mnemonic, ""); });
}

CommandOutcome DeviceSteps::CommandExchange(std::string_view mnemonic, std::string_view dataHex) {
    CommandOutcome out;
    DeviceLink& link = m_env.link;
    // A true result is taken as the operator's cancel, so the command is not sent at all.
    if (link.DrainInput()) {
        out.userAbort = true;
        return out;
    }
    // A late answer to an earlier request must not pass for this command's.
    out.error = link.Resynchronise(out.userAbort);
    if (out.userAbort) return out;
    if (!out.error.empty()) {
        out.lineFault = true;
        return out;
    }
    // A device that keeps asking for resends gets the link's own text here, not the default that
    // ask uses for the loops.
    Answer answer = ask([&] { return link.sendMnemonicCode(mnemonic, dataHex); }, linktext::kChannelFault);
    out.error = std::move(answer.error);
    out.lineFault = answer.lineFault;
    out.userAbort = answer.userAbort;
    // The frame did arrive, so lineFault stays false: the wrong mnemonic is an error of the
    // procedure.
    if (!out.userAbort && out.error.empty() && answer.mnemonic != "YesCommand") out.error = opstext::kAlgorithm;
    return out;
}

// Writes the failure's red line itself, so callers only return. The cancel is tested first because
// its error is empty and would pass for a start.
DeviceSteps::Opening DeviceSteps::openExchange(std::string_view command, std::string_view dataHex) {
    const CommandOutcome start = CommandExchange(command, dataHex);
    if (start.userAbort) return Opening::kCancelled;
    if (!start.error.empty()) {
        failLine(start.error, start.lineFault);
        return Opening::kFailed;
    }
    return Opening::kStarted;
}

// A single exchange is the whole step, with the session's chip turned into the payload by
// BuildInitData, so no "Stop" follows. After a cancel the title line stays as it is, since only
// success replaces it.
std::uint8_t DeviceSteps::InitDevice() {
    beginStep(opstext::kInitTitle);
    switch (openExchange("Init", BuildInitData(m_env.session.chip()))) {
        case Opening::kCancelled: return kStepOk;
        case Opening::kFailed: return kStepFailed;
        case Opening::kStarted: break;
    }
    ReplaceReportLine(opstext::kInitDone, ReportColour::kBlack);
    return kStepOk;
}

// Looks the area up in the session on each call and keeps no pointer. The configuration gives null
// here, so callers that accept it go through presentConfig instead.
AreaImage* DeviceSteps::areaOf(AreaKind kind) {
    const auto areas = m_env.session.presentAreas();
    switch (kind) {
        case kAreaProg: return areas[ChipSession::kProg];
        case kAreaData: return areas[ChipSession::kData];
        case kAreaId: return areas[ChipSession::kId];
        case kAreaCfg: break;
    }
    return nullptr;
}

// False means an error with its text in error. True with an empty block means there is nothing to
// send, which ends the loop in writeWords.
bool DeviceSteps::nextBlock(AreaKind kind, int words, std::string& block, std::string& error) {
    block.clear();
    if (kind == kAreaCfg) {
        ConfigGrid* cfg = m_env.session.presentConfig();
        if (cfg == nullptr) return true;
        // The flag is required by readWords but not used: writeWords ends on its own word count or
        // on an empty block.
        bool done = false;
        block = cfg->readWords(words, done);
        return true;
    }
    AreaImage* area = areaOf(kind);
    if (area == nullptr) return true;
    DataText text;
    if (!area->readData(words, text)) {
        error = errorOf(area->errorText());
        return false;
    }
    block = std::move(text);
    return true;
}

std::uint8_t DeviceSteps::WriteArea(AreaKind kind, bool usedOnly) {
    // The kind becomes an index into the table below, so a value outside the enumerators must be
    // refused first.
    if (kind < kAreaProg || kind > kAreaCfg) return kStepFailed;
    const ChipRecord& chip = m_env.session.chip();
    struct Row {
        std::string_view title;
        std::string_view done;
        std::uint32_t size;
        std::uint16_t mask;
    };
    // The rows must stay in the order of AreaKind, since the kind's number picks the row.
    const Row rows[] = {
        {"Программирование программой области."_w, "Программирование программой области - Норма."_w, chip.ProgSize,
         chip.ProgMask},
        {"Программирование области данных."_w, "Программирование области данных - Норма."_w, chip.DataSize,
         chip.DataMask},
        {"Программирование идентификатора."_w, "Программирование идентификатора - Норма."_w, chip.IdSize, chip.IdMask},
        {"Программирование конфигурации."_w, "Программирование конфигурации - Норма."_w, chip.CfgSize, chip.CfgMask},
    };
    const Row& row = rows[static_cast<std::size_t>(kind)];
    // A full block is 68 payload bytes either way: 64 byte-wide words or 32
    // words of two bytes.
    const bool wide = row.size != 0 && row.mask > 0xFF;
    // A mask of 0x3FFF gives blocks of 32 words in format 2, a mask of 0xFF blocks of 64 words in
    // format 1.
    const int blockWords = wide ? 32 : 64;
    WriteJob job{row.title, row.done, "Prog", row.size, blockWords, wide ? 2 : 1, false, row.size};
    // The configuration always goes whole: its words are few, and a blank
    // configuration word is as much the operator's choice as any other.
    if (usedOnly && kind != kAreaCfg) {
        if (const AreaImage* area = areaOf(kind)) job.sendWords = usedWords(*area, blockWords);
    }
    return writeWords(job, kind);
}

std::uint32_t DeviceSteps::usedWords(const AreaImage& area, int blockWords) {
    // Words are compared under the mask: a file may hold bits the chip has
    // not, and those never reach it.
    const WordBuffer& image = area.image();
    // The search runs backwards from the last word. A word is blank when all the bits of the mask
    // are set in it.
    std::int64_t last = image.count() - 1;
    while (last >= 0 && (image.data()[last] & area.mask()) == area.mask()) --last;
    // No used word was found. The 0 makes writeWords finish without opening an exchange.
    if (last < 0) return 0;
    // With blocks of 64 and the last used word at index 70, 70 / 64 + 1 gives 2 blocks, or 128
    // words. An area of only 100 words limits that to 100.
    const std::int64_t blocks = last / blockWords + 1;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(blocks * blockWords, area.size()));
}

// All checks are done and all blocks built before the first frame goes out, so a refused call
// leaves the device untouched.
std::uint8_t DeviceSteps::WriteOwnWords(AreaKind kind, const std::map<std::uint32_t, std::uint16_t>& words) {
    if (words.empty()) return kStepOk;
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::uint16_t mask = 0;
    if (kind == kAreaCfg) {
        const ConfigGrid* cfg = m_env.session.presentConfig();
        if (cfg == nullptr) return kStepFailed;
        start = cfg->start();
        size = static_cast<std::uint32_t>(cfg->size());
        mask = cfg->mask();
    } else {
        const AreaImage* area = areaOf(kind);
        if (area == nullptr) return kStepFailed;
        start = static_cast<std::uint32_t>(area->start());
        size = static_cast<std::uint32_t>(area->size());
        mask = area->mask();
    }
    // The map is ordered by address, so its first and last keys bound all the others.
    const std::uint32_t last = words.rbegin()->first;
    // The lower bound is tested first: once the first address is not below start, last - start
    // cannot wrap below zero.
    if (words.begin()->first < start || last - start >= size) return kStepFailed;
    // As the area's own programming sends it: the configuration whole, an
    // area in full blocks up to the one that holds the last word.
    const int blockWords = mask > 0xFF ? 32 : 64;
    // With start 0x2100, blocks of 64 and the last word at 0x2145, the offset is 69, so two blocks
    // or 128 words go out, or the area's size if that is smaller.
    const std::uint32_t sendWords =
        kind == kAreaCfg ? size
                         : std::min<std::uint32_t>(size, ((last - start) / static_cast<std::uint32_t>(blockWords) + 1) *
                                                             static_cast<std::uint32_t>(blockWords));
    std::vector<DataText> blocks;
    for (std::uint32_t offset = 0; offset < sendWords; offset += static_cast<std::uint32_t>(blockWords)) {
        DataText block;
        AppendHex(block, start + offset, kDataTextAddressDigits);
        // Both offset and end count from the start of the area, not from address 0. The last block
        // may be short: 100 words in blocks of 64 go out as 64 and 36.
        const std::uint32_t end = std::min<std::uint32_t>(sendWords, offset + static_cast<std::uint32_t>(blockWords));
        for (std::uint32_t at = start + offset; at < start + end; ++at) {
            const auto own = words.find(at);
            // Addresses the caller did not name get the mask itself, which is the blank word. The
            // caller's own words go out as given, without masking.
            AppendHex(block, own == words.end() ? mask : own->second, kDataTextWordDigits);
        }
        blocks.push_back(std::move(block));
    }
    // Size and words to send are the same number, so the closing line speaks of no skipped blocks.
    WriteJob job{opstext::kOwnWordsTitle, opstext::kOwnWordsDone, "Prog", sendWords, blockWords, mask > 0xFF ? 2 : 1,
                 false, sendWords};
    // The vector is local; the pointer is only used while writeWords runs.
    job.ownBlocks = &blocks;
    return writeWords(job, kind);
}

std::uint8_t DeviceSteps::UpgradeDevice() {
    // The firmware always goes out two bytes a word, whatever the mask.
    const std::uint32_t size = m_env.session.chip().ProgSize;
    // The firmware is taken from the image of the program area, hence kAreaProg. Size is given for
    // both counts, so no blank block is left out.
    return writeWords({opstext::kUpgradeTitle, opstext::kUpgradeDone, "UpGrade", size, 32, 2, true, size}, kAreaProg);
}

// After the opening command, "YesPrm" must bring "RequestData", and each further "RequestData"
// asks for one more block. "ErrorWrite" leaves the loop for the same awaited "Stop" that ends a
// success; other errors and a cancel send "Stop" without waiting.
std::uint8_t DeviceSteps::writeWords(const WriteJob& job, AreaKind kind) {
    beginStep(job.title);
    std::uint8_t result = kStepOk;
    setGauge(static_cast<int>(std::min<std::uint32_t>(job.sendWords, 0x7FFFFFFF)));
    // Blocks left out because they hold only blank words, when the caller
    // asked for the used blocks alone.
    const auto blocksOf = [&job](std::uint32_t words) {
        // Rounds up, so 100 words in blocks of 64 make 2. The sum is done in 64 bits so that a
        // size near the 32-bit limit cannot wrap.
        return (static_cast<std::uint64_t>(words) + static_cast<std::uint64_t>(job.blockWords) - 1) /
               static_cast<std::uint64_t>(job.blockWords);
    };
    // With 2048 words, 128 of them to send and blocks of 32, this is 64 - 4 = 60. It relies on
    // sendWords being at most size, as the numbers are unsigned.
    const std::uint64_t skipped = blocksOf(job.size) - blocksOf(job.sendWords);
    const auto doneLine = [&] {
        std::string line(job.done);
        if (job.sendWords < job.size) line += joined(opstext::kBlocksSkipped, std::to_string(skipped), ".");
        return line;
    };
    if (job.sendWords == 0 && job.size > 0) {
        // The erase left the whole area blank already.
        ReplaceReportLine(doneLine(), ReportColour::kBlack);
        return kStepOk;
    }
    // Words of the job's own read nothing of the image.
    if (job.ownBlocks == nullptr) {
        // nextBlock takes one block after another from the image, so the reading has to be started
        // before the loop.
        if (kind == kAreaCfg) {
            if (ConfigGrid* cfg = m_env.session.presentConfig()) cfg->beginReading();
        } else if (AreaImage* area = areaOf(kind)) {
            area->beginReading();
        }
    }

    // Both early returns leave without a "Stop"; the helpers below that send one are for the
    // phases after the device has accepted the command.
    switch (openExchange(job.command)) {
        case Opening::kCancelled: return kStepOk;
        case Opening::kFailed: return kStepFailed;
        case Opening::kStarted: break;
    }
    // Errors of the request and data phases: the red line, then "stop"
    // without waiting, since the device may be anywhere in its loop.
    auto fail = [this](std::string_view text, bool lineFault) {
        failLine(text, lineFault);
        sendStopNoWait();
        return std::uint8_t{kStepFailed};
    };
    auto cancelled = [this] {
        sendStopNoWait();
        return std::uint8_t{kStepOk};
    };

    const Answer request = askMnemonic("YesPrm");
    if (request.userAbort) return cancelled();
    if (!request.error.empty()) return fail(request.error, request.lineFault);
    if (request.mnemonic != "RequestData") return fail(opstext::kAlgorithm, false);

    // Counts words in full blocks, 0, 64, 128 for 100 words, and ends at the first value not below
    // sendWords. The 64-bit counter cannot wrap on the last step.
    for (std::uint64_t sent = 0;; sent += static_cast<std::uint64_t>(job.blockWords)) {
        if (sent >= job.sendWords) break;
        std::string block;
        std::string error;
        if (job.ownBlocks != nullptr) {
            // The block's number follows from the words already sent: 64 words in blocks of 32
            // give index 2.
            const std::size_t index = static_cast<std::size_t>(sent / static_cast<std::uint64_t>(job.blockWords));
            if (index < job.ownBlocks->size()) block = (*job.ownBlocks)[index];
        } else if (!nextBlock(kind, job.blockWords, block, error)) {
            return fail(error, false);
        }
        if (block.empty()) break;
        // The block is fetched outside the lambda, so a resend repeats the same words instead of
        // moving on to the next ones.
        const Answer answer = ask([&] { return m_env.link.sendDataBlockCode(block, job.format); });
        if (answer.userAbort) return cancelled();
        if (!answer.error.empty()) return fail(answer.error, answer.lineFault);
        advanceGauge(job.blockWords);
        // The device's request for the next block also confirms the one just sent.
        if (answer.mnemonic == "RequestData") continue;
        if (answer.mnemonic != "ErrorWrite") return fail(opstext::kAlgorithm, false);
        failLine(job.upgrade ? joined(opstext::kUpgradeError, answer.data, ".")
                             : joined(opstext::kProgError, addressAndWord(answer.data), "."),
                 false);
        result = kStepFailed;
        break;
    }

    const CommandOutcome stop = CommandExchange("Stop");
    // Returns result rather than plain success, so an "ErrorWrite" already reported remains a
    // failure even if the operator cancels now.
    if (stop.userAbort) return result;
    // The device must confirm the end as well: without that the step fails, although all blocks
    // were accepted.
    if (!stop.error.empty()) {
        failLine(stop.error, stop.lineFault);
        return kStepFailed;
    }
    if (result == kStepOk) ReplaceReportLine(doneLine(), ReportColour::kBlack);
    return result;
}

// Asks with "RequestData" again and again until the device itself answers "Stop". Bad blocks, an
// early difference and "ErrorRead" leave the loop for an awaited "Stop"; line errors and
// unexpected answers go through fail, which does not wait.
std::uint8_t DeviceSteps::ReadChip(ReadMode mode, bool failFast) {
    if (mode < kReadImage || mode > kReadKept) return kStepFailed;
    // Reads that keep words for their caller and leave the image alone.
    const bool capturing = mode == kReadWord || mode == kReadDeviceId || mode == kReadKept;
    const ReadTitles titles = readTitles(mode);
    const ChipRecord& chip = m_env.session.chip();
    const bool verify = mode == kReadVerify || mode == kReadVerifyNoCfg;
    // A read into the image has nothing to differ from.
    failFast = failFast && mode != kReadImage && !capturing;
    beginStep(titles.title);
    // The first cast makes the whole sum 64 bits wide, as five 32-bit sizes together could wrap.
    const std::int64_t total = static_cast<std::int64_t>(chip.ProgSize) + chip.DataSize + chip.IdSize + chip.SignSize +
                               chip.CfgSize;
    setGauge(static_cast<int>(std::min<std::int64_t>(total, 0x7FFFFFFF)));
    std::uint8_t result = kStepOk;
    m_findings.beginRead();

    switch (openExchange("Read")) {
        case Opening::kCancelled: return kStepOk;
        case Opening::kFailed: return kStepFailed;
        case Opening::kStarted: break;
    }
    auto fail = [this](std::string_view text, bool lineFault) {
        failLine(text, lineFault);
        sendStopNoWait();
        return std::uint8_t{kStepFailed};
    };

    bool allEqual = true;
    // The chip's device ID, where the record has a signature; checked once
    // the whole chip is read, since other areas come before it.
    const bool checksType = (mode == kReadImage || verify) && chip.SignSize > 0;
    std::optional<std::uint16_t> signature;
    for (;;) {
        const Answer answer = askMnemonic("RequestData");
        if (answer.userAbort) {
            sendStopNoWait();
            return kStepOk;
        }
        if (!answer.error.empty()) return fail(answer.error, answer.lineFault);
        if (answer.mnemonic == "Data") {
            // Tried on each block until one yields the word at SignStart; that first find then
            // stands for the rest of the read.
            if (checksType && !signature) signature = DataTextWord(answer.data, chip.SignStart);
            BlockCheck check;
            if (capturing) {
                captureWords(answer.data);
                // A capturing read compares nothing, so both flags are set and the block passes.
                check = {true, true, {}};
            } else if (mode == kReadImage) {
                ChipSession::PlaceResult placed = m_env.session.placeData(answer.data);
                check = {placed.placed, true, std::move(placed.error)};
            } else if (verify) {
                check = m_findings.VerifyBlock(answer.data, mode);
            } else {
                check = m_findings.BlankBlock(answer.data, mode);
            }
            allEqual = allEqual && check.equal;
            // A block that belongs to no area is a failure too; it gets a general text only if the
            // check gave none of its own.
            if (check.error.empty() && !check.inArea) check.error = opstext::kWrongChipData;
            if (!check.error.empty()) {
                failLine(check.error, false);
                result = kStepFailed;
                break;
            }
            if (failFast && !check.equal) {
                // The rest of the chip cannot make it pass: the read ends
                // here and the first difference says why.
                const std::optional<std::string> first = m_findings.stopAtFirstDifference(answer.data, mode);
                failLine(titles.differs, false);
                if (first) ReportLine(*first, ReportColour::kRed);
                result = kStepFailed;
                break;
            }
            // Counted from the text received, since the device decides how many words a block
            // holds.
            advanceGauge(wordsIn(answer.data));
            continue;
        }
        if (answer.mnemonic == "ErrorRead") {
            failLine(joined(opstext::kReadError, addressAndWord(answer.data), "."), false);
            result = kStepFailed;
            break;
        }
        // The device has sent everything.
        if (answer.mnemonic == "Stop") break;
        return fail(opstext::kAlgorithm, false);
    }

    if (result == kStepFailed) {
        // Each break with a failure arrives here with no "Stop" sent yet. A cancel during this
        // exchange changes nothing, as the failure is already on the report.
        const CommandOutcome stop = CommandExchange("Stop");
        if (!stop.userAbort && !stop.error.empty()) failLine(stop.error, stop.lineFault);
        return kStepFailed;
    }
    // Another type's words differ everywhere: one line says why, instead
    // of all of them.
    if (const std::optional<std::string> wrong = m_findings.wrongChipFound(signature)) {
        failLine(*wrong, false);
        return kStepFailed;
    }
    // Reads into the image and capturing reads leave allEqual true; they are named here to show
    // that they pass without a comparison.
    if (mode == kReadImage || capturing || allEqual) {
        ReplaceReportLine(titles.done, ReportColour::kBlack);
        return kStepOk;
    }
    if (verify) m_findings.gatherDifferences();
    failLine(titles.differs, false);
    // A blank check ends here: the differences and the protection hint belong to a verify alone.
    if (!verify) return kStepFailed;
    if (const std::optional<std::string> protection = m_findings.noteProtection())
        ReportLine(*protection, ReportColour::kRed);
    return kStepFailed;
}

std::uint8_t DeviceSteps::ReadWord(std::uint32_t address, std::optional<std::uint16_t>& word) {
    return readOneWord(kReadWord, address, word);
}

// The mode only changes the titles; otherwise this is ReadWord at SignStart.
std::uint8_t DeviceSteps::ReadDeviceId(std::optional<std::uint16_t>& word) {
    return readOneWord(kReadDeviceId, m_env.session.chip().SignStart, word);
}

std::uint8_t DeviceSteps::ReadAreaWords(AreaKind kind, std::map<std::uint32_t, std::uint16_t>& words) {
    // Cleared before the area is looked up, so a refused call does not leave old words with the
    // caller.
    words.clear();
    const AreaImage* area = areaOf(kind);
    if (area == nullptr) return kStepFailed;
    const std::uint8_t result = readWords(kReadKept, static_cast<std::uint32_t>(area->start()),
                                          static_cast<std::uint32_t>(area->size()));
    // Whatever was captured is handed over, even after a failure. A cancelled read also returns
    // kStepOk, so the result alone does not prove that every word is present.
    words = std::move(m_captured);
    return result;
}

std::uint8_t DeviceSteps::readOneWord(ReadMode mode, std::uint32_t address, std::optional<std::uint16_t>& word) {
    const std::uint8_t result = readWords(mode, address, 1);
    const auto found = m_captured.find(address);
    // kStepOk with no word is possible, either because no block held the address or because the
    // read was cancelled.
    word = found == m_captured.end() ? std::nullopt : std::optional<std::uint16_t>(found->second);
    return result;
}

// The range must be set and the old words dropped before ReadChip starts, because captureWords
// consults them for each block.
std::uint8_t DeviceSteps::readWords(ReadMode mode, std::uint32_t start, std::uint32_t count) {
    m_captureStart = start;
    m_captureCount = count;
    m_captured.clear();
    return ReadChip(mode);
}

void DeviceSteps::captureWords(std::string_view block) {
    const std::optional<std::uint32_t> first = DataTextAddress(block);
    if (!first) return;
    // The ends are computed in 64 bits, so a range that reaches the top of the 32-bit addresses
    // does not wrap.
    const std::uint64_t end = std::uint64_t{*first} + static_cast<std::uint64_t>(wordsIn(block));
    // Keeps the overlap of block and range. A block of 64 words at 0x0100 and a range of 64 from
    // 0x0120 give 0x0120 up to 0x0140, so 32 words now and the rest from a later block. Without an
    // overlap, from is not below to and the loop does not run.
    const std::uint64_t from = std::max<std::uint64_t>(*first, m_captureStart);
    const std::uint64_t to = std::min<std::uint64_t>(end, std::uint64_t{m_captureStart} + m_captureCount);
    for (std::uint64_t address = from; address < to; ++address)
        if (const auto word = DataTextWord(block, static_cast<std::uint32_t>(address)))
            m_captured[static_cast<std::uint32_t>(address)] = *word;
}

// Two exchanges make the step: the function's mnemonic must bring "YesWork", then "YesPrm" must
// bring "YesCommand" once the work is done.
std::uint8_t DeviceSteps::RunFunction(std::string_view title, int number) {
    if (number < 0 || number > kLastFunction) return kStepFailed;
    beginStep(joined(title, "."));
    setGauge(100);
    // Unlike the helpers of the reading and writing steps, this one sends no "Stop", as there is
    // no data loop to end.
    auto fail = [this](std::string_view text, bool lineFault) {
        failLine(text, lineFault);
        return std::uint8_t{kStepFailed};
    };
    const Answer started = askMnemonic("Function" + std::to_string(number));
    if (started.userAbort) return kStepOk;
    if (!started.error.empty()) return fail(started.error, started.lineFault);
    if (started.mnemonic != "YesWork") return fail(opstext::kAlgorithm, false);

    // The device must finish, or answer, within the wait of each "yesprm".
    const Answer done = askMnemonic("YesPrm");
    if (done.userAbort) return kStepOk;
    if (!done.error.empty()) return fail(done.error, done.lineFault);
    if (done.mnemonic == "ErrorChip") return fail(opstext::kChipSilent, false);
    if (done.mnemonic != "YesCommand") return fail(opstext::kAlgorithm, false);
    ReplaceReportLine(joined(title, opstext::kNormal), ReportColour::kBlack);
    return kStepOk;
}

// Uses neither beginStep nor failLine, so a device that gives no version does not count as a
// failed step. A cancel and an unknown version both return nullopt, but only the latter replaces
// the title line.
std::optional<std::string> DeviceSteps::ReadDeviceVersion() {
    ReportLine(opstext::kVersionTitle, ReportColour::kBlack);
    const Answer answer = askMnemonic("RequestVers");
    if (answer.userAbort) return std::nullopt;
    // The loop's error texts are not shown: the operator decides on the
    // upgrade with or without the version.
    std::optional<std::string> version;
    // At least four characters are needed for the two halves: "0102" becomes "01/02", and anything
    // beyond them is ignored.
    if (answer.error.empty() && answer.mnemonic == "Version" && answer.data.size() >= 4)
        version = joined(std::string_view(answer.data).substr(0, 2), "/", std::string_view(answer.data).substr(2, 2));
    ReplaceReportLine(version ? joined(opstext::kVersion, *version) : std::string(opstext::kVersionUnknown),
                      ReportColour::kRed);
    return version;
}
