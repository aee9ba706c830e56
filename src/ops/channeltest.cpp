#include "ops/channeltest.h"

#include <charconv>
#include <system_error>

#include "link/devicelink.h"
#include "link/linkprotocol.h"
#include "text/hextext.h"

namespace {

std::string_view sendErrorText(std::uint8_t result) {
    return result == kSendPortClosed ? channeltext::kPortClosed : channeltext::kSendUnexpected;
}

std::string_view receiveErrorText(std::uint8_t result) {
    switch (result) {
        case kReceiveNothing: return channeltext::kNoAnswer;
        case kReceiveChannelFault: return channeltext::kBadFormat;
        case kReceivePortClosed: return channeltext::kPortClosed;
        case kReceiveUnknownAnswer: return channeltext::kNotInProcedure;
        default: return channeltext::kReceiveUnexpected;
    }
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerChar(a[i]) != LowerChar(b[i])) return false;
    return true;
}

bool isHexPairs(std::string_view text) {
    if (text.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < text.size(); i += 2)
        if (HexToValue(text.substr(i, 2)).error) return false;
    return true;
}

// The most digits a test frame carries: the device's test buffer, as the
// link's request table has it for both tests.
std::size_t testFrameDigits(ChannelTestKind kind) {
    const auto row = findRequestByCode(kind == ChannelTestKind::kMirror ? linkcode::kTestMir : linkcode::kTest);
    return row ? row->maxDigits : 0;
}

// A decimal count that fits the frame counter; DecToValue would wrap a
// longer one round to a small number.
std::optional<std::uint32_t> frameCount(std::string_view text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

}  // namespace

ChannelTestCheck CheckChannelTestFields(ChannelTestKind kind, std::string_view pattern, std::string_view countText) {
    ChannelTestCheck check;
    if (kind == ChannelTestKind::kQorPanel) {
        check.fields = ChannelTestFields{};
        return check;
    }
    if (!isHexPairs(pattern) || pattern.size() > testFrameDigits(kind)) {
        check.error = channeltext::kPatternFieldError;
        return check;
    }
    const std::optional<std::uint32_t> count = frameCount(countText);
    if (!count || *count == 0) {
        check.error = channeltext::kCountFieldError;
        return check;
    }
    check.fields = ChannelTestFields{std::string(pattern), *count};
    return check;
}

std::string MirrorData(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i + 1 < pattern.size(); i += 2)
        AppendHex(out, HexToValue(pattern.substr(i, 2)).value ^ 0xFFu, 2);
    return out;
}

ChannelTestOutcome RunChannelTest(DeviceLink& link, ChannelTestKind kind, const ChannelTestFields& fields,
                                  ChannelTestSink& sink) {
    // A cancel click while stale frames are thrown away stops the test
    // before its first frame.
    if (link.DrainInput()) {
        sink.message(channeltext::kCancelled, false);
        return ChannelTestOutcome::kCancelled;
    }
    if (kind == ChannelTestKind::kQorPanel) {
        sink.message(channeltext::kQorPanelNotDefined, false);
        return ChannelTestOutcome::kNotRun;
    }
    // After a cancelled or timed-out pass the device may still send the
    // answer it owes; taken for the first pass's answer it would fail a good
    // channel. The link waits it out behind a marked echo.
    bool resyncAborted = false;
    const std::string resyncError = link.Resynchronise(resyncAborted);
    if (resyncAborted) {
        sink.message(channeltext::kCancelled, false);
        return ChannelTestOutcome::kCancelled;
    }
    if (!resyncError.empty()) {
        sink.message(resyncError, true);
        sink.message(channeltext::kStopped, true);
        return ChannelTestOutcome::kFailed;
    }

    const bool mirror = kind == ChannelTestKind::kMirror;
    const std::uint8_t code = mirror ? linkcode::kTestMir : linkcode::kTest;
    const std::string_view expectedMnemonic = mirror ? "TestMir" : "Test";
    const std::string expectedData = mirror ? MirrorData(fields.pattern) : fields.pattern;
    // The progress bar counts in int; a count past that range is no test
    // anyone waits for, but it must not wrap.
    const int maximum = fields.count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(fields.count);

    sink.message(mirror ? channeltext::kMirrorTitle : channeltext::kDirectTitle, false);
    sink.progress(0, maximum);

    std::string_view error;
    bool cancelled = false;
    for (std::uint32_t pass = 1; pass <= fields.count; ++pass) {
        sink.progress(pass > 0x7FFFFFFFu ? maximum : static_cast<int>(pass), maximum);
        const std::uint8_t sent = link.SendRequest(code, fields.pattern);
        if (sent != kSent) {
            error = sendErrorText(sent);
            break;
        }
        const LinkAnswer answer = link.WaitAnswer(DeviceLink::kAnswerTimeoutMs);
        if (answer.result == kReceiveUserAbort) {
            cancelled = true;
            break;
        }
        if (answer.result != kReceived) {
            error = receiveErrorText(answer.result);
            break;
        }
        if (answer.mnemonic != expectedMnemonic) {
            error = channeltext::kNotInProcedure;
            break;
        }
        if (!equalIgnoringCase(answer.data, expectedData)) {
            error = channeltext::kWrongData;
            break;
        }
    }

    if (!error.empty()) {
        sink.message(error, true);
        sink.message(channeltext::kStopped, true);
        return ChannelTestOutcome::kFailed;
    }
    if (cancelled) {
        sink.message(channeltext::kCancelled, false);
        return ChannelTestOutcome::kCancelled;
    }
    sink.message(channeltext::kPassed, false);
    return ChannelTestOutcome::kPassed;
}
