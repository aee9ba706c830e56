#include "link/devicelink.h"

#include "image/hextext.h"
#include "link/blockpayload.h"
#include "link/eventpump.h"
#include "link/initdata.h"
#include "link/linkclock.h"
#include "link/linkframe.h"
#include "link/linklogsink.h"
#include "link/linkprotocol.h"
#include "link/linktexts.h"
#include "link/serialport.h"

DeviceLink::DeviceLink(SerialPort& port, LinkClock& clock, EventPump& pump, LinkFlags& flags)
    : m_port(port), m_clock(clock), m_pump(pump), m_flags(flags) {}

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
        case RequestData::kInitData:
            if (m_chip != nullptr) data = BuildInitData(*m_chip);
            break;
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

std::string DeviceLink::SendDataBlock(std::string_view dataText, int format) {
    std::string payload;
    if (!EncodeBlock(dataText, format == kBlockFormatByte ? kBlockFormatByte : kBlockFormatWord, payload))
        return std::string(linktext::kWrongData);
    const std::uint8_t sent = SendFrame(linkcode::kData, payload);
    return sendErrorText(notHexAsWrongData(sent));
}

ReceivedFrame DeviceLink::ReceiveFrame() {
    ReceivedFrame out;
    if (!m_port.connected()) {
        out.result = kReceivePortClosed;
        return out;
    }
    FrameBytes raw;
    FrameBytes frame;
    for (;;) {
        char byte = 0;
        const auto read = m_port.readByte(byte, kByteTimeoutMs);
        if (read == SerialPort::ReadResult::kFailed) {
            out.result = kReceiveFailure;
            return out;
        }
        // The reception ends where the line falls silent. A line that never
        // does (noise, a device at another speed) must not hold the wait
        // forever: once the bytes can no longer end in a frame the
        // reception ends as if silence had come, and the wait's time-out and
        // cancel button stay in force.
        const bool silent = read == SerialPort::ReadResult::kNothing;
        if (!silent) raw += byte;
        const bool noStart = frame.empty() && (silent || byte != kFrameStart);
        if (silent || (noStart && raw.size() >= kMaxFrameSize) || frame.size() >= kMaxFrameSize) {
            if (!raw.empty()) log(1, linktext::kLogReceived, FrameToHex(raw));
            out.result = frame.empty() ? kReceiveNothing : kReceiveChannelFault;
            return out;
        }
        if (noStart) continue;
        frame += byte;
        if (TestFrame(frame) != kFrameValid) continue;
        if (ParseFrame(frame, out.code, out.data) != kFrameValid) {
            out.result = kReceiveFailure;
            return out;
        }
        log(1, linktext::kLogReceived, FrameToHex(raw));
        log(2, linktext::kLogReceived, decodedLogText(out.code, out.data));
        out.result = kReceived;
        return out;
    }
}

LinkAnswer DeviceLink::ReadAnswer() {
    LinkAnswer answer;
    ReceivedFrame frame = ReceiveFrame();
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
    // The time-out runs from the start of the wait; traffic does not restart it.
    const std::int64_t deadline = m_clock.nowMs() + timeoutMs;
    for (;;) {
        m_pump.processEvents();
        // The answer timer acts where the interface handles its events.
        if (m_clock.nowMs() >= deadline) m_flags.AnswerTimeoutFlag = 1;
        // A flag raised by now would drop whatever this round reads, so the
        // round is not waited out: a cancel click acts within one round.
        LinkAnswer answer;
        if (m_flags.LinkAbortFlag == 0 && m_flags.AnswerTimeoutFlag == 0) answer = ReadAnswer();
        if (m_flags.LinkAbortFlag != 0) return {{}, {}, kReceiveUserAbort};
        if (m_flags.AnswerTimeoutFlag != 0) return {{}, {}, kReceiveNothing};
        if (answer.result >= kReceiveFailure) {
            answer.result = kReceiveFailure;
            return answer;
        }
        if (answer.result != kReceiveNothing) return answer;
    }
}

AwaitedAnswer DeviceLink::AwaitAnswer() {
    LinkAnswer answer = WaitAnswer(kAnswerTimeoutMs);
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

void DeviceLink::DrainInput() {
    while (ReceiveFrame().result == kReceived) {
    }
}
