#pragma once
// The message layer of the link to the programmer device: requests named by
// mnemonics go out as frames, answers come back as mnemonics, every failure
// becomes a result code or an operator message. Nothing here throws. A
// request goes out once, whatever comes back; the one exception is
// Resynchronise, whose marker goes again when the device answers
// "RequestSE". Other requests are resent by their callers, through the same
// loop (sendWithResends, link/resendloop.h).
// Runs on the user-interface thread: waits let the interface breathe through
// the event pump.

#include <cstdint>
#include <string>
#include <string_view>

#include "link/linkflags.h"

class SerialPort;
class LinkClock;
class EventPump;
class LinkLogSink;
struct RequestRow;

enum SendResult : std::uint8_t {
    kSent = 0,
    kSendNotHex = 1,
    kSendWrongData = 2,
    kSendPortClosed = 3,
    kSendFailure = 5,
    kSendNoMnemonic = 255,
};

enum ReceiveResult : std::uint8_t {
    kReceived = 0,
    kReceiveNothing = 1,  // also: the answer time-out ran out
    kReceiveChannelFault = 2,
    kReceivePortClosed = 3,
    kReceiveUnknownAnswer = 4,
    kReceiveFailure = 5,
    kReceiveUserAbort = 6,
};

struct ReceivedFrame {
    std::uint8_t code = 0;
    std::string data;  // upper-case hex
    std::uint8_t result = kReceiveNothing;
};

struct LinkAnswer {
    std::string mnemonic;  // empty when none
    std::string data;      // hex text; a DataText for "Data"
    std::uint8_t result = kReceiveNothing;
};

struct AwaitedAnswer {
    std::string mnemonic;
    std::string data;
    std::string error;  // empty on success and on a user abort
    bool userAbort = false;
};

class DeviceLink {
public:
    // Each silent gap of a reception lasts this long before it ends.
    static constexpr int kByteTimeoutMs = 50;
    // The wait of AwaitAnswer and of the channel tests.
    static constexpr int kAnswerTimeoutMs = 5000;

    // A reception round of a wait ends after this long even while bytes keep
    // coming, so the flags are looked at (and the interface handles a cancel
    // click) at least this often; a frame cut by a round goes on in the next.
    static constexpr int kRoundMs = 40;
    // DrainInput gives up after this long on a line that never falls silent.
    static constexpr int kDrainLimitMs = 1000;

    DeviceLink(SerialPort& port, LinkClock& clock, EventPump& pump, LinkFlags& flags);
    ~DeviceLink();
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Where the debug lines go; none when null.
    void setLogSink(LinkLogSink* sink) { m_log = sink; }
    // The wait of AwaitAnswer; kAnswerTimeoutMs unless a test over a real
    // line shortens it.
    void setAnswerTimeoutMs(int ms) { m_answerTimeoutMs = ms; }
    int answerTimeoutMs() const { return m_answerTimeoutMs; }

    std::uint8_t SendFrame(std::uint8_t code, std::string_view dataHex);
    // One request by its function code (0xA0 + N for "function" N).
    std::uint8_t SendRequest(std::uint8_t code, std::string_view dataHex);
    // The numeric result behind SendMnemonic.
    std::uint8_t sendMnemonicCode(std::string_view mnemonic, std::string_view dataHex);
    // An operator message, empty when sent. "init" carries dataHex as the
    // caller built it (BuildInitData of the chip); without it, the 35 bytes
    // of an empty record; shorter data is refused, never sent as a frame the
    // device cannot parse.
    std::string SendMnemonic(std::string_view mnemonic, std::string_view dataHex);
    // format 1 stays 1, anything else means 2.
    std::string SendDataBlock(std::string_view dataText, int format);
    // The numeric result behind SendDataBlock.
    std::uint8_t sendDataBlockCode(std::string_view dataText, int format);

    ReceivedFrame ReceiveFrame();
    LinkAnswer ReadAnswer();
    LinkAnswer WaitAnswer(int timeoutMs);
    AwaitedAnswer AwaitAnswer();
    // Throws away the frames waiting on the line, for at most kDrainLimitMs,
    // letting the interface run between frames. True when a cancel ended it.
    // With no answer owed it takes only what has already arrived instead of
    // waiting out 50 ms of silence before every command.
    bool DrainInput();

    // Requests sent whose answers have not come (yet). The device answers
    // every request with one frame, in order; after a wait that ended without
    // its answer, or a "stop" sent without waiting, a late answer may still
    // be on its way and would be taken for the answer to the next request.
    int owedAnswers() const { return m_owed; }
    // When answers are owed: sends "test" with data never used before and
    // throws away every frame until its echo, so that whatever the device
    // still owed has come and gone. The marker is resent on "RequestSE" at
    // most kMaxResends times; after that a "RequestSE" is taken for a stale
    // one and the echo is waited for until the answer time-out, which runs
    // once for the whole wait. Empty text on success (also when nothing was
    // owed); userAbort when a cancel ended the wait.
    std::string Resynchronise(bool& userAbort);

    LinkFlags& flags() { return m_flags; }

    static std::string sendErrorText(std::uint8_t result);
    // Whether a send result is a fault of the port or the line. A request
    // the host could not form (no such mnemonic, data it cannot carry) is
    // none: the line was never tried.
    static bool isLineFault(std::uint8_t sendResult) {
        return sendResult != kSent && sendResult != kSendNoMnemonic && sendResult != kSendWrongData;
    }

private:
    std::uint8_t sendRow(const RequestRow& row, std::string_view dataHex);
    void log(int level, std::string_view prefix, std::string_view text);
    // One reception that gives up at untilMs (none when negative) with the
    // internal result kInProgress, keeping its bytes for the next call.
    ReceivedFrame receive(std::int64_t untilMs, int firstByteMs = kByteTimeoutMs);
    LinkAnswer readAnswer(std::int64_t untilMs);
    void forgetPartial();

    SerialPort& m_port;
    LinkClock& m_clock;
    EventPump& m_pump;
    LinkFlags& m_flags;
    LinkLogSink* m_log = nullptr;
    int m_answerTimeoutMs = kAnswerTimeoutMs;
    int m_owed = 0;
    std::uint32_t m_resyncCount = 0;
    // The bytes of a reception cut by the end of a round.
    std::string m_raw;
    std::string m_frame;
};
