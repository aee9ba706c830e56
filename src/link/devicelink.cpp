#include "link/devicelink.h"

#include <algorithm>
#include <optional>

#include "chipdb/chiprecord.h"
#include "link/blockpayload.h"
#include "link/eventpump.h"
#include "link/initdata.h"
#include "link/linkclock.h"
#include "link/linkframe.h"
#include "link/linklogsink.h"
#include "link/linkprotocol.h"
#include "link/linktexts.h"
#include "link/resendloop.h"
#include "link/serialport.h"
#include "text/hextext.h"

namespace {
// Internal result of a reception cut by the end of its round.
constexpr std::uint8_t kInProgress = 0x80;
}  // namespace

DeviceLink::DeviceLink(SerialPort& port, LinkClock& clock, EventPump& pump, LinkFlags& flags)
    : m_port(port), m_clock(clock), m_pump(pump), m_flags(flags) {
    m_port.setWriteWait([this] {
        m_pump.processEvents();
        return m_flags.LinkAbortFlag == 0;
    });
}

DeviceLink::~DeviceLink() { m_port.setWriteWait({}); }

void DeviceLink::log(int level, std::string_view prefix, std::string_view text) {
    if (m_log == nullptr || m_flags.DebugLevel != level) return;
    std::string line(prefix);
    line += text;
    m_log->addLine(line);
}

namespace {
std::string decodedLogText(std::uint8_t code, std::string_view dataHex) {
    std::string text(linktext::kLogCode);
    AppendHex(text, code, 2);
    text += linktext::kLogData;
    text += dataHex;
    return text;
}

std::uint8_t notHexAsWrongData(std::uint8_t sent) { return sent == kSendNotHex ? std::uint8_t{kSendWrongData} : sent; }
}  // namespace

std::uint8_t DeviceLink::SendFrame(std::uint8_t code, std::string_view dataHex) {
    FrameBytes frame;
    const std::uint8_t built = BuildFrame(code, dataHex, frame);
    if (built != kBuildOk) return built;
    if (!m_port.connected()) return kSendPortClosed;
    if (!m_port.write(frame)) return kSendFailure;
    ++m_owed;
    log(1, linktext::kLogSent, FrameToHex(frame));
    log(2, linktext::kLogSent, decodedLogText(code, dataHex));
    return kSent;
}

std::uint8_t DeviceLink::sendRow(const RequestRow& row, std::string_view dataHex) {
    if (!row.hasFrame) return kSendNoMnemonic;
    std::string data;
    switch (row.data) {
        case RequestData::kNone:
            break;
        case RequestData::kFixed03:
            data = "03";
            break;
        case RequestData::kInitData: {
            // The device reads 35 bytes of parameters whatever happens; an
            // empty record says "no areas" rather than a frame it cannot parse.
            static const std::string kNoChip = BuildInitData(ChipRecord{});
            if (dataHex.empty()) {
                data = kNoChip;
            } else {
                if (dataHex.size() < kNoChip.size()) return kSendWrongData;
                data = dataHex;
            }
            break;
        }
        case RequestData::kCaller:
            if (dataHex.size() < row.minDigits || dataHex.size() > row.maxDigits) return kSendWrongData;
            data = dataHex;
            break;
    }
    const std::uint8_t sent = SendFrame(row.code, data);
    // A bad digit is the caller's fault only where the caller gave the data;
    // elsewhere the link built them and a refusal is unexpected.
    if (row.data == RequestData::kCaller) return notHexAsWrongData(sent);
    if (sent == kSendNotHex || sent == kSendWrongData) return kSendFailure;
    return sent;
}

std::uint8_t DeviceLink::SendRequest(std::uint8_t code, std::string_view dataHex) {
    const auto row = findRequestByCode(code);
    if (!row) return kSendNoMnemonic;
    return sendRow(*row, dataHex);
}

std::uint8_t DeviceLink::sendMnemonicCode(std::string_view mnemonic, std::string_view dataHex) {
    const std::string lower = LowerText(mnemonic);
    if (const RequestRow* row = findRequest(lower)) return sendRow(*row, dataHex);
    if (!lower.starts_with(kFunctionMnemonic)) return kSendNoMnemonic;
    std::string_view number = std::string_view(lower).substr(kFunctionMnemonic.size());
    const bool negative = number.starts_with('-');
    if (negative) number.remove_prefix(1);
    const ParsedValue value = DecToValue(number);
    if (value.error) return kSendNoMnemonic;
    // DecToValue wraps modulo 2^32; a number too long for two digits is out
    // of range whatever it wraps to.
    const auto significant = number.find_first_not_of('0');
    const bool tooLong = significant != std::string_view::npos && number.size() - significant > 2;
    if (negative || tooLong || value.value > linkcode::kLastFunction) return kSendWrongData;
    return sendRow(functionRequest(static_cast<std::uint8_t>(value.value)), dataHex);
}

std::string DeviceLink::sendErrorText(std::uint8_t result) {
    switch (result) {
        case kSent:
            return {};
        case kSendNoMnemonic:
            return std::string(linktext::kWrongMnemonic);
        case kSendPortClosed:
            return std::string(linktext::kSendPortClosed);
        case kSendWrongData:
            return std::string(linktext::kWrongData);
        default:
            return std::string(linktext::kSendUnexpected);
    }
}

std::string DeviceLink::SendMnemonic(std::string_view mnemonic, std::string_view dataHex) {
    return sendErrorText(sendMnemonicCode(mnemonic, dataHex));
}

std::uint8_t DeviceLink::sendDataBlockCode(std::string_view dataText, int format) {
    std::string payload;
    if (!EncodeBlock(dataText, format == kBlockFormatByte ? kBlockFormatByte : kBlockFormatWord, payload))
        return kSendWrongData;
    return notHexAsWrongData(SendFrame(linkcode::kData, payload));
}

std::string DeviceLink::SendDataBlock(std::string_view dataText, int format) {
    return sendErrorText(sendDataBlockCode(dataText, format));
}

void DeviceLink::forgetPartial() {
    m_raw.clear();
    m_frame.clear();
}

ReceivedFrame DeviceLink::ReceiveFrame() { return receive(-1); }

ReceivedFrame DeviceLink::receive(std::int64_t untilMs, int firstByteMs) {
    ReceivedFrame out;
    if (!m_port.connected()) {
        forgetPartial();
        out.result = kReceivePortClosed;
        return out;
    }
    for (;;) {
        char byte = 0;
        const auto read = m_port.readByte(byte, m_raw.empty() ? firstByteMs : kByteTimeoutMs);
        if (read == SerialPort::ReadResult::kFailed) {
            forgetPartial();
            out.result = kReceiveFailure;
            return out;
        }
        // The reception ends where the line falls silent. A line that never
        // does (noise, a device at another speed) must not hold the wait
        // forever: once the bytes can no longer end in a frame the
        // reception ends as if silence had come, and the wait's time-out and
        // cancel button stay in force.
        const bool silent = read == SerialPort::ReadResult::kNothing;
        if (!silent) m_raw += byte;
        const bool noStart = m_frame.empty() && (silent || byte != kFrameStart);
        if (silent || (noStart && m_raw.size() >= kMaxFrameSize) || m_frame.size() >= kMaxFrameSize) {
            if (!m_raw.empty()) log(1, linktext::kLogReceived, FrameToHex(m_raw));
            out.result = m_frame.empty() ? kReceiveNothing : kReceiveChannelFault;
            // A spoilt frame is still the device's one answer to a request.
            if (!m_frame.empty() && m_owed > 0) --m_owed;
            forgetPartial();
            return out;
        }
        if (!noStart) {
            m_frame += byte;
            if (TestFrame(m_frame) == kFrameValid) break;
        }
        // Bytes trickling in (noise every 45 ms, say) keep a reception going
        // for seconds; the round ends here and the caller looks at its flags.
        if (untilMs >= 0 && m_clock.nowMs() >= untilMs) {
            out.result = kInProgress;
            return out;
        }
    }
    if (m_owed > 0) --m_owed;
    const FrameBytes frame = std::move(m_frame);
    const FrameBytes raw = std::move(m_raw);
    forgetPartial();
    if (ParseFrame(frame, out.code, out.data) != kFrameValid) {
        out.result = kReceiveFailure;
        return out;
    }
    log(1, linktext::kLogReceived, FrameToHex(raw));
    log(2, linktext::kLogReceived, decodedLogText(out.code, out.data));
    out.result = kReceived;
    return out;
}

LinkAnswer DeviceLink::ReadAnswer() { return readAnswer(-1); }

LinkAnswer DeviceLink::readAnswer(std::int64_t untilMs) {
    LinkAnswer answer;
    ReceivedFrame frame = receive(untilMs);
    answer.result = frame.result;
    if (frame.result != kReceived) return answer;
    const std::string_view mnemonic = answerMnemonic(frame.code);
    if (mnemonic.empty()) {
        answer.result = kReceiveUnknownAnswer;
        answer.data = std::move(frame.data);
        return answer;
    }
    if (frame.code == linkcode::kData) {
        if (!DecodeBlock(frame.data, answer.data)) {
            answer.result = kReceiveChannelFault;
            return answer;
        }
    } else {
        answer.data = std::move(frame.data);
    }
    answer.mnemonic = mnemonic;
    return answer;
}

LinkAnswer DeviceLink::WaitAnswer(int timeoutMs) {
    m_flags.LinkAbortFlag = 0;
    m_flags.AnswerTimeoutFlag = 0;
    forgetPartial();
    // The time-out runs from the start of the wait; traffic does not restart it.
    const std::int64_t deadline = m_clock.nowMs() + timeoutMs;
    for (;;) {
        m_pump.processEvents();
        // The answer timer acts where the interface handles its events.
        if (m_clock.nowMs() >= deadline) m_flags.AnswerTimeoutFlag = 1;
        // A flag raised by now would drop whatever this round reads, so the
        // round is not waited out: a cancel click acts within one round.
        LinkAnswer answer;
        if (m_flags.LinkAbortFlag == 0 && m_flags.AnswerTimeoutFlag == 0) {
            const std::int64_t roundEnd = std::min(deadline, m_clock.nowMs() + kRoundMs);
            answer = readAnswer(roundEnd);
            if (answer.result == kInProgress) continue;
        }
        if (m_flags.LinkAbortFlag != 0 || m_flags.AnswerTimeoutFlag != 0) {
            forgetPartial();
            return {{}, {}, m_flags.LinkAbortFlag != 0 ? std::uint8_t{kReceiveUserAbort} : std::uint8_t{kReceiveNothing}};
        }
        if (answer.result >= kReceiveFailure) {
            answer.result = kReceiveFailure;
            return answer;
        }
        if (answer.result != kReceiveNothing) return answer;
    }
}

AwaitedAnswer DeviceLink::AwaitAnswer() {
    LinkAnswer answer = WaitAnswer(m_answerTimeoutMs);
    AwaitedAnswer out;
    switch (answer.result) {
        case kReceived:
            out.mnemonic = std::move(answer.mnemonic);
            out.data = std::move(answer.data);
            break;
        case kReceiveUserAbort:
            out.userAbort = true;
            break;
        case kReceiveNothing:
            out.error = linktext::kNoAnswer;
            break;
        case kReceiveChannelFault:
            out.error = linktext::kChannelFault;
            break;
        case kReceivePortClosed:
            out.error = linktext::kReceivePortClosed;
            break;
        default:
            out.error = linktext::kReceiveUnexpected;
            break;
    }
    return out;
}

bool DeviceLink::DrainInput() {
    m_flags.LinkAbortFlag = 0;
    forgetPartial();
    const std::int64_t limit = m_clock.nowMs() + kDrainLimitMs;
    for (;;) {
        m_pump.processEvents();
        if (m_flags.LinkAbortFlag != 0) {
            forgetPartial();
            return true;
        }
        if (m_clock.nowMs() >= limit) {
            forgetPartial();
            return false;
        }
        const ReceivedFrame frame =
            receive(std::min(limit, m_clock.nowMs() + kRoundMs), m_owed > 0 ? kByteTimeoutMs : 0);
        if (frame.result != kReceived && frame.result != kInProgress) return false;
    }
}

std::string DeviceLink::Resynchronise(bool& userAbort) {
    userAbort = false;
    if (m_owed <= 0) return {};
    // Data the device has never been sent before, so an echo of an earlier
    // resynchronisation cannot pass for this one.
    std::string marker;
    AppendHex(marker, static_cast<std::uint32_t>(m_clock.nowMs()), 8);
    AppendHex(marker, ++m_resyncCount, 8);
    // The whole wait, resends included, runs from the end of the first send.
    std::optional<std::int64_t> deadline;
    // The marker's echo, or the device asking for the marker again; the late
    // answers before them are thrown away, spoilt ones too.
    const auto awaitEcho = [&]() -> AwaitedAnswer {
        if (!deadline) deadline = m_clock.nowMs() + m_answerTimeoutMs;
        for (;;) {
            const std::int64_t left = *deadline - m_clock.nowMs();
            if (left <= 0) return {{}, {}, std::string(linktext::kNoAnswer), false};
            const int saved = m_answerTimeoutMs;
            m_answerTimeoutMs = static_cast<int>(left);
            AwaitedAnswer got = AwaitAnswer();
            m_answerTimeoutMs = saved;
            if (got.userAbort || (!got.error.empty() && got.error != linktext::kChannelFault)) return got;
            if ((got.mnemonic == "Test" && got.data == marker) || got.mnemonic == "RequestSE") return got;
        }
    };
    ResendOutcome echo = sendWithResends([&] { return SendRequest(linkcode::kTest, marker); }, awaitEcho);
    // A "RequestSE" may be a stale one, owed for an earlier request: a resend
    // for it merely costs one more echo, which the next drain takes. Once
    // the resends are spent, the echo is still waited for.
    while (echo.resendsSpent) {
        echo.answer = awaitEcho();
        echo.resendsSpent = echo.answer.mnemonic == "RequestSE";
    }
    if (echo.sendResult != kSent) return sendErrorText(echo.sendResult);
    if (echo.answer.userAbort) {
        userAbort = true;
        return {};
    }
    if (!echo.answer.error.empty()) return echo.answer.error;
    m_owed = 0;
    return {};
}
