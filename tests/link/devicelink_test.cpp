/*
 * Drives a DeviceLink over a fake port in simulated time, so long waits are checked to the
 * millisecond. Tests queue hex frames with deliver(), call the link, then compare its result, the
 * bytes written, the log lines and how far the clock moved. The link shares the flags and the pump
 * with the test, so a pump callback can set LinkAbortFlag in the middle of a wait, as a user's
 * click would. A frame is 1B, data length, code, data and the low byte of the sum of these. The
 * last tests cover late answers, which the link skips by sending a marker and waiting for its
 * echo.
 */
#include "link/devicelink.h"

#include <gtest/gtest.h>

#include "chipdb/chiprecord.h"
#include "fakelineport.h"
#include "link/initdata.h"
#include "link/linkframe.h"
#include "link/linktexts.h"
#include "text/cp1251.h"

namespace {

class DeviceLinkTest : public ::testing::Test {
protected:
    DeviceLinkTest() { link.setLogSink(&log); }

    // Joins the writes without a separator, so tests empty port.writes before a case to see that
    // case's bytes alone.
    std::string written() const {
        std::string all;
        for (const auto& w : port.writes) all += FrameToHex(w);
        return all;
    }

    // The port is built on this clock, and the link on the port, clock, pump and flags, so the
    // link has to be declared after them.
    SimulatedClock clock;
    SimulatedLine port{clock};
    FakePump pump;
    LinkFlags flags;
    FakeLogSink log;
    DeviceLink link{port, clock, pump, flags};
};

std::string text(std::string_view t) { return std::string(t); }

// Names match in either letter case, and data given to a command that takes none is dropped: STOP
// with FFFF still sends 1B00233E, where 3E is 1B + 00 + 23. A function number is added to A0, so
// 15 gives AF and 16 is refused. 4294967301 is 2^32 + 5 and must not wrap round to Function5. A
// number out of range counts as wrong data, a missing one as a wrong mnemonic.
TEST_F(DeviceLinkTest, SendMnemonic) {
    const std::string wrongData = text(linktext::kWrongData);
    const std::string wrongMnemonic = text(linktext::kWrongMnemonic);
    const struct {
        std::string mnemonic;
        // Hex digits, two to a byte. For "test" 128 digits make 64 bytes, length byte 40, and are
        // accepted; 130 digits are too many, and 123 is refused for its odd digit.
        std::string data;
        std::string frame;  // empty: nothing may be written
        std::string error;
    } cases[] = {
        {"stop", "", "1B00233E", ""},
        {"Continue", "", "1B01240343", ""},
        {"STOP", "FFFF", "1B00233E", ""},
        {"YesPrm", "", "1B00304B", ""},
        {"RequestVers", "", "1B00506B", ""},
        // No chip handed over: still the 35 bytes the device reads.
        {"init", "", "1B2301" + std::string(70, '0') + "3F", ""},
        {"Function5", "", "1B00A5C0", ""},
        {"function15", "", "1B00AFCA", ""},
        {"function007", "", "1B00A7C2", ""},
        {"function16", "", "", wrongData},
        {"function-1", "", "", wrongData},
        {"function4294967301", "", "", wrongData},
        {"function", "", "", wrongMnemonic},
        {"functionx", "", "", wrongMnemonic},
        {"numberqor", "", "", wrongMnemonic},
        {"bogus", "", "", wrongMnemonic},
        {"setris", "0102030405ab", "1B06030102030405ABDE", ""},
        {"setris", "0102030405", "", wrongData},
        {"setport", "0102030405060708", "", wrongData},
        {"setris", "0102030405AG", "", wrongData},
        {"test", "", "1B00526D", ""},
        {"testmir", "55AA", "1B025355AA6F", ""},
        {"test", std::string(128, 'A'), "1B4052" + std::string(128, 'A') + "2D", ""},
        {"test", std::string(130, 'A'), "", wrongData},
        {"test", "123", "", wrongData},
    };
    for (const auto& c : cases) {
        port.writes.clear();
        EXPECT_EQ(link.SendMnemonic(c.mnemonic, c.data), c.error) << c.mnemonic << " " << c.data;
        EXPECT_EQ(written(), c.frame) << c.mnemonic << " " << c.data;
    }
}

// SendRequest takes the code where SendMnemonic takes a name. Code 23 is sent although "zz" is not
// hex, because a command without data ignores what it is given, while 52 has its data checked.
// Code 10, which data blocks travel under, cannot be requested this way.
TEST_F(DeviceLinkTest, SendRequestMapsResultsByRow) {
    const struct {
        std::uint8_t code;
        std::string data;
        std::uint8_t result;
    } cases[] = {
        {0x52, "0102", kSent},
        {0x52, std::string(130, '0'), kSendWrongData},
        {0x52, "0G", kSendWrongData},
        {0x23, "zz", kSent},
        {0xA5, "", kSent},
        {0x02, "", kSendNoMnemonic},
        {0x10, "", kSendNoMnemonic},
    };
    // The cast makes a failure print the code as a number; a uint8_t would be printed as a
    // character.
    for (const auto& c : cases) EXPECT_EQ(link.SendRequest(c.code, c.data), c.result) << int(c.code);
}

// An Init without data is filled up with zeros, as the mnemonic table shows, but data of another
// length is refused: 0102 is 2 bytes, not 35.
TEST_F(DeviceLinkTest, InitCarriesTheChipItIsHanded) {
    ChipRecord chip;
    chip.ProgType = 4;
    chip.ProgSize = 0x8000;
    chip.ProgMask = 0xFFFF;
    EXPECT_EQ(link.sendMnemonicCode("Init", "0102"), kSendWrongData) << "shorter than the 35 bytes the device reads";
    EXPECT_TRUE(port.writes.empty());
    ASSERT_EQ(link.SendMnemonic("Init", BuildInitData(chip)), "");
    ASSERT_EQ(port.writes.size(), 1u);
    std::uint8_t code = 0;
    std::string data;
    // Parsing the frame back covers its length and checksum, which leaves the code and the data to
    // compare. The leading digits hold the type 04, the size 8000 and the mask FFFF set above, and
    // 70 digits are the 35 bytes.
    ASSERT_EQ(ParseFrame(port.writes[0], code, data), kFrameValid);
    EXPECT_EQ(code, 0x01);
    EXPECT_EQ(data.substr(0, 18), "04000000008000FFFF");
    EXPECT_EQ(data.size(), 70u);
}

// Format 7 goes out as format 2. Format 1 sends the low byte of a word, so 00AB 0012 becomes AB12.
// The length byte counts 3 address bytes, 1 for the format and the values: two words in format 2
// give 3 + 1 + 4 = 08, in format 1 they give 06. An address without words is refused and nothing
// is written.
TEST_F(DeviceLinkTest, SendDataBlock) {
    const struct {
        std::string text;
        int format;
        std::string frame;
        std::string error;
    } cases[] = {
        {"0000003FFF0123", 2, "1B0810000000023FFF012397", ""},
        {"0000003FFF0123", 7, "1B0810000000023FFF012397", ""},
        {"00210000AB0012", 1, "1B061000210001AB1210", ""},
        {"002100", 1, "", text(linktext::kWrongData)},
        {"00210000AB00G2", 1, "", text(linktext::kWrongData)},
    };
    for (const auto& c : cases) {
        port.writes.clear();
        EXPECT_EQ(link.SendDataBlock(c.text, c.format), c.error) << c.text;
        EXPECT_EQ(written(), c.frame) << c.text;
    }
}

TEST_F(DeviceLinkTest, SendFailuresWriteNoLogLine) {
    // At level 1 a successful send is logged, so the empty log at the end is due to the failures
    // and not to the level.
    flags.DebugLevel = 1;
    port.setConnected(false);
    EXPECT_EQ(link.SendMnemonic("stop", ""), linktext::kSendPortClosed);
    EXPECT_EQ(link.SendDataBlock("0000003FFF", 2), linktext::kSendPortClosed);
    EXPECT_EQ(link.SendMnemonic("test", "0102"), linktext::kSendPortClosed);
    port.setConnected(true);
    port.setFailWrites(true);
    EXPECT_EQ(link.SendMnemonic("stop", ""), linktext::kSendUnexpected);
    EXPECT_TRUE(port.writes.empty());
    EXPECT_TRUE(log.lines.empty());
}

// Level 1 logs the whole frame in hex, level 2 the code and the data apart, with the data in the
// letter case it was given in, and level 0 nothing.
TEST_F(DeviceLinkTest, SendLogLinesByLevel) {
    const struct {
        int level;
        std::string mnemonic;
        std::string data;
        std::string line;  // UTF-8
    } cases[] = {
        {1, "continue", "", "прд: 1B01240343"},
        {2, "continue", "", "прд: к.ф.=24 д=03"},
        {2, "stop", "", "прд: к.ф.=23 д="},
        {2, "test", "ab01", "прд: к.ф.=52 д=ab01"},
        {0, "stop", "", ""},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        flags.DebugLevel = static_cast<std::uint8_t>(c.level);
        ASSERT_EQ(link.SendMnemonic(c.mnemonic, c.data), "");
        if (c.line.empty()) {
            EXPECT_TRUE(log.lines.empty());
        } else {
            ASSERT_EQ(log.lines.size(), 1u);
            // The sink gets CP1251 bytes, while the expected text is UTF-8.
            EXPECT_EQ(cp1251::toUtf8(log.lines[0]), c.line);
        }
    }
}

// The failures have different causes. The format 3 block has a correct checksum and fails on its
// format. Code 99 adds up too (1B + 99 = B4) but belongs to no mnemonic, which gives a different
// error. In 1B1B00233E the second 1B is read as a length of 27, so the good frame behind it is
// swallowed as data and silence ends the reception. Level 1 logs the bytes taken in failures as
// well, including garbage before a frame.
TEST_F(DeviceLinkTest, AwaitAnswerOutcomes) {
    const struct {
        const char* name;
        std::string incoming;
        std::string mnemonic;
        std::string data;
        std::string error;
        std::string level1;  // UTF-8 log line at level 1, empty for none
    } cases[] = {
        {"garbage before the frame", "00FF1B00233E", "Stop", "", "", "прм: 00FF1B00233E"},
        {"command accepted", "1B00324D", "YesCommand", "", "", "прм: 1B00324D"},
        {"error data", "1B05420010 0000FF71", "ErrorWrite", "00100000FF", "", "прм: 1B0542001000 00FF71"},
        {"data block decoded", "1B061000210001AB1210", "Data", "00210000AB0012", "", "прм: 1B061000210001AB1210"},
        {"1B inside the data", "1B02521B1BA5", "Test", "1B1B", "", "прм: 1B02521B1BA5"},
        {"data block of format 3", "1B061000210003AB1212", "", "", text(linktext::kChannelFault),
         "прм: 1B061000210003AB1212"},
        {"wrong checksum then silence", "1B00233F", "", "", text(linktext::kChannelFault), "прм: 1B00233F"},
        {"line falls silent mid-frame", "1B0124", "", "", text(linktext::kChannelFault), "прм: 1B0124"},
        {"no resynchronisation after a stray 1B", "1B1B00233E", "", "", text(linktext::kChannelFault),
         "прм: 1B1B00233E"},
        {"unknown code", "1B0099B4", "", "", text(linktext::kReceiveUnexpected), "прм: 1B0099B4"},
    };
    for (const auto& c : cases) {
        log.lines.clear();
        flags.DebugLevel = 1;
        port.deliver(hexBytes(c.incoming));
        const AwaitedAnswer answer = link.AwaitAnswer();
        EXPECT_EQ(answer.mnemonic, c.mnemonic) << c.name;
        EXPECT_EQ(answer.data, c.data) << c.name;
        EXPECT_EQ(answer.error, c.error) << c.name;
        EXPECT_FALSE(answer.userAbort) << c.name;
        std::string expectedLine = c.level1;
        // Some table entries have spaces between digits, which the log has not. They are removed,
        // and the one space that belongs after the colon is put back.
        std::erase(expectedLine, ' ');
        expectedLine.insert(expectedLine.find(':') + 1, " ");
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_EQ(cp1251::toUtf8(log.lines[0]), expectedLine) << c.name;
    }
}

// Level 2 leaves out the garbage 00FF ahead of the first frame, and the second frame, cut off
// after its code, adds no line, so one line remains.
TEST_F(DeviceLinkTest, ReceiveLevel2LogsOnlyCompleteFrames) {
    flags.DebugLevel = 2;
    port.deliver(hexBytes("00FF1B05420010 0000FF71"));
    EXPECT_EQ(link.ReadAnswer().mnemonic, "ErrorWrite");
    port.deliver(hexBytes("1B0124"));
    EXPECT_EQ(link.ReadAnswer().result, kReceiveChannelFault);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(cp1251::toUtf8(log.lines[0]), "прм: к.ф.=42 д=00100000FF");
}

TEST_F(DeviceLinkTest, ReceiveOnAClosedOrFailingPort) {
    port.setConnected(false);
    port.deliver(hexBytes("1B00233E"));
    EXPECT_EQ(link.AwaitAnswer().error, linktext::kReceivePortClosed);
    // The closed port was not read: the 4 bytes of the frame are still waiting.
    EXPECT_EQ(port.pending(), 4u);
    port.setConnected(true);
    port.setFailReads(true);
    EXPECT_EQ(link.AwaitAnswer().error, linktext::kReceiveUnexpected);
}

TEST_F(DeviceLinkTest, SilentDeviceTimesOutAfterFiveSeconds) {
    const std::int64_t start = clock.nowMs();
    const AwaitedAnswer answer = link.AwaitAnswer();
    const std::int64_t waited = clock.nowMs() - start;
    EXPECT_EQ(answer.error, linktext::kNoAnswer);
    EXPECT_GE(waited, 5000);
    // The wait may overrun its deadline by the reception in progress, so the bound leaves room for
    // two byte time-outs.
    EXPECT_LE(waited, 5000 + 2 * DeviceLink::kByteTimeoutMs);
    EXPECT_EQ(flags.AnswerTimeoutFlag, 1);
    // Each silent round pumps the interface once.
    EXPECT_GE(pump.calls, 5000 / DeviceLink::kByteTimeoutMs);
}

// The 100 bytes cover 10 s, twice the wait, so the line is still busy when the deadline comes.
TEST_F(DeviceLinkTest, TrafficDoesNotRestartTheTimeout) {
    // A stray byte every 100 ms: rounds keep ending with nothing, and the
    // wait still ends five seconds after it began.
    for (int i = 0; i < 100; ++i) port.deliver("\x55", 100);
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(link.WaitAnswer(5000).result, kReceiveNothing);
    // A round that caught a byte lasts up to 100 ms longer than a silent one.
    EXPECT_LE(clock.nowMs() - start, 5000 + 4 * DeviceLink::kByteTimeoutMs);
}

// The streams last 20 s, far beyond the limits. In the broken frame the first 55 is read as a
// length of 85, so the frame is complete after 1 + 1 + 1 + 85 + 1 = 89 bytes, about 89 ms. Its
// bytes add up to FE where 55 arrives as the checksum, and the fault is reported well within 300
// ms.
TEST_F(DeviceLinkTest, LineThatNeverFallsSilentCannotHoldTheWait) {
    // One byte every millisecond for 20 s: noise with no frame start, and a
    // frame start whose frame never comes right.
    const struct {
        const char* name;
        std::string stream;
        std::string error;
        std::int64_t longestMs;
    } cases[] = {
        {"noise", std::string(20000, '\x55'), text(linktext::kNoAnswer), 5000 + 300},
        {"broken frame", "\x1B" + std::string(20000, '\x55'), text(linktext::kChannelFault), 300},
    };
    for (const auto& c : cases) {
        // Each case gets its own line and link, since the unread rest of the previous stream would
        // otherwise still be coming in.
        SimulatedLine line(clock);
        DeviceLink babbled(line, clock, pump, flags);
        line.deliver(c.stream, 0, 1);
        const std::int64_t start = clock.nowMs();
        EXPECT_EQ(babbled.AwaitAnswer().error, c.error) << c.name;
        EXPECT_LE(clock.nowMs() - start, c.longestMs) << c.name;
    }
}

TEST_F(DeviceLinkTest, CancelEndsTheWaitWithinOneRound) {
    // The flag goes up in the third pump call, and the wait has to end with that round, hence the
    // limit of three byte time-outs.
    pump.onPump = [this](int call) {
        if (call == 3) flags.LinkAbortFlag = 1;
    };
    const std::int64_t start = clock.nowMs();
    const AwaitedAnswer answer = link.AwaitAnswer();
    EXPECT_TRUE(answer.userAbort);
    // A cancel is reported through userAbort alone; callers that look at error see no failure.
    EXPECT_EQ(answer.error, "");
    EXPECT_LE(clock.nowMs() - start, 3 * DeviceLink::kByteTimeoutMs);
}

// The frame is there from the start, and the flag goes up while the round that reads it is pumped.
// The wait has to look at the flags after pumping and before it hands out an answer, or this
// cancel would be lost.
TEST_F(DeviceLinkTest, FlagsWinOverAnAnswerOfTheSameRound) {
    port.deliver(hexBytes("1B00324D"));
    pump.onPump = [this](int) { flags.LinkAbortFlag = 1; };
    const LinkAnswer answer = link.WaitAnswer(5000);
    EXPECT_EQ(answer.result, kReceiveUserAbort);
    EXPECT_EQ(answer.mnemonic, "");
}

// The answer comes 300 ms into the wait, so a flag still set from before would end the wait before
// the answer is there.
TEST_F(DeviceLinkTest, WaitClearsAStaleCancel) {
    flags.LinkAbortFlag = 1;
    flags.AnswerTimeoutFlag = 1;
    port.deliver(hexBytes("1B00324D"), 300);
    const LinkAnswer answer = link.WaitAnswer(5000);
    EXPECT_EQ(answer.result, kReceived);
    EXPECT_EQ(answer.mnemonic, "YesCommand");
}

TEST_F(DeviceLinkTest, DrainInputTakesWaitingFramesAndStopsAtSilence) {
    // Nothing owed: what has arrived is taken at once, nothing waited for.
    port.deliver(hexBytes("1B00324D 1B00233E"));
    port.deliver(hexBytes("1B00304B"), 200);
    std::int64_t start = clock.nowMs();
    EXPECT_FALSE(link.DrainInput());
    EXPECT_EQ(clock.nowMs() - start, 0);
    // The two frames that had arrived are gone; the 4 bytes due after 200 ms are still on their
    // way.
    EXPECT_EQ(port.pending(), 4u);
    // Lets the third frame arrive and takes it, so that the second half starts with an empty line.
    clock.advanceTo(clock.nowMs() + 300);
    link.ReceiveFrame();

    // An answer owed: the drain waits out 50 ms of silence for it.
    ASSERT_EQ(link.SendMnemonic("stop", ""), "");
    port.deliver(hexBytes("1B00324D"), 30);
    port.deliver(hexBytes("1B00304B"), 200);
    start = clock.nowMs();
    EXPECT_FALSE(link.DrainInput());
    EXPECT_EQ(port.pending(), 4u);
    EXPECT_EQ(link.owedAnswers(), 0);
    // The drain stops as soon as the last owed answer is in, at 30 ms; it neither adds a stretch
    // of silence nor waits for the frame that follows.
    EXPECT_EQ(clock.nowMs() - start, 30);
}

// 400 bytes at 45 ms apart run for 18 s. The length FB asks for 251 data bytes, which makes a
// frame of 255 bytes lasting over 11 s, so the cancel at 1 s falls in the middle of a reception.
TEST_F(DeviceLinkTest, TricklingBytesCannotStretchTheWait) {
    // One byte every 45 ms never lets a reception fall silent. The wait still
    // ends at its deadline, and a cancel acts within 100 ms of the click.
    const struct {
        const char* name;
        std::string stream;
        bool cancelAt1s;
        std::uint8_t result;
        std::int64_t endMs;  // when the wait must have ended, from its start
    } cases[] = {
        {"noise, time-out", std::string(400, '\x55'), false, kReceiveNothing, 5000 + 100},
        {"noise, cancel", std::string(400, '\x55'), true, kReceiveUserAbort, 1000 + 100},
        {"endless frame, cancel", "\x1B\xFB" + std::string(400, '\x55'), true, kReceiveUserAbort, 1000 + 100},
    };
    for (const auto& c : cases) {
        SimulatedLine line(clock);
        FakePump clicks;
        LinkFlags own;
        DeviceLink slow(line, clock, clicks, own);
        line.deliver(c.stream, 0, 45);
        const std::int64_t start = clock.nowMs();
        // Stands for the click: the flag goes up in the first pump call at or after 1 s, so the
        // link has to keep pumping while bytes trickle in to meet the limit.
        clicks.onPump = [&](int) {
            if (c.cancelAt1s && clock.nowMs() - start >= 1000) own.LinkAbortFlag = 1;
        };
        EXPECT_EQ(slow.WaitAnswer(5000).result, c.result) << c.name;
        EXPECT_LE(clock.nowMs() - start, c.endMs) << c.name;
    }
}

// The ten bytes take 9 x 30 = 270 ms to arrive, so what one round has read of a frame must be kept
// for the next.
TEST_F(DeviceLinkTest, FrameCutByRoundsIsStillTaken) {
    // A Data frame whose bytes come 30 ms apart spans many rounds.
    port.deliver(hexBytes("1B061000210001AB1210"), 0, 30);
    const AwaitedAnswer answer = link.AwaitAnswer();
    EXPECT_EQ(answer.mnemonic, "Data");
    EXPECT_EQ(answer.data, "00210000AB0012");
}

// 2000 requests stand against 1000 frames, so the drain cannot end by having received what it is
// owed. The frames of 4 bytes at 2 ms keep the line busy for 8 s.
TEST_F(DeviceLinkTest, DrainInputIsBoundedAndCancellable) {
    // A device that sends a frame every 8 ms without end, while the host
    // still counts on answers.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(link.SendMnemonic("stop", ""), "");
    std::string frames;
    for (int i = 0; i < 1000; ++i) frames += hexBytes("1B00324D");
    port.deliver(frames, 0, 2);
    std::int64_t start = clock.nowMs();
    EXPECT_FALSE(link.DrainInput());
    EXPECT_LE(clock.nowMs() - start, DeviceLink::kDrainLimitMs + 100);

    // Starts the count again, so that the fifth call is the fifth of the second drain.
    pump.calls = 0;
    pump.onPump = [this](int call) {
        if (call == 5) flags.LinkAbortFlag = 1;
    };
    start = clock.nowMs();
    // True tells the caller that the user cancelled; running into the time limit above gave false.
    EXPECT_TRUE(link.DrainInput());
    EXPECT_LE(clock.nowMs() - start, 5 * 100);
}

// A request that was sent raises the count and an answer lowers it, whichever request the answer
// belongs to. The last wait receives nothing with nothing owed, and the count stays at 0.
TEST_F(DeviceLinkTest, OwedAnswersCountSentRequestsNotAnswered) {
    ASSERT_EQ(link.SendMnemonic("stop", ""), "");
    ASSERT_EQ(link.SendMnemonic("yesprm", ""), "");
    EXPECT_EQ(link.owedAnswers(), 2);
    port.deliver(hexBytes("1B00324D"));
    EXPECT_EQ(link.AwaitAnswer().mnemonic, "YesCommand");
    EXPECT_EQ(link.owedAnswers(), 1);
    // A spoilt frame is an answer too; a silent line is none.
    port.deliver(hexBytes("1B00233F"));
    EXPECT_EQ(link.AwaitAnswer().error, linktext::kChannelFault);
    EXPECT_EQ(link.owedAnswers(), 0);
    EXPECT_EQ(link.AwaitAnswer().error, linktext::kNoAnswer);
    EXPECT_EQ(link.owedAnswers(), 0);
}

// A device that answers a "test" with its echo, after whatever it still owed.
class EchoingLine : public DeviceLinkTest {
protected:
    EchoingLine() {
        // Runs when the link writes. Anything but a valid frame of code 52 stays unanswered, which
        // is how the tests leave an answer owed. A marker counted as unread gets a RequestSE and
        // no echo. Otherwise the late frames are queued first and the echo behind them, the order
        // in which the echo marks the end of the stale answers.
        port.onWrite = [this](std::string_view bytes) {
            std::uint8_t code = 0;
            std::string data;
            if (!echo || ParseFrame(bytes, code, data) != kFrameValid || code != 0x52) return;
            if (unreadMarkers > 0) {
                --unreadMarkers;
                port.deliver(hexBytes("1B00344F"), 5);
                return;
            }
            for (const std::string& frame : late) port.deliver(hexBytes(frame), lateMs);
            FrameBytes answer;
            BuildFrame(0x52, data, answer);
            port.deliver(answer, 5);
        };
    }
    // When false the device stays silent, to markers too.
    bool echo = true;
    // Markers answered "RequestSE" before one is echoed.
    int unreadMarkers = 0;
    // Hex frames queued ahead of the echo. The list is not emptied by use, so a further echoed
    // marker would bring them again.
    std::vector<std::string> late;
    // The delay of the late frames, in milliseconds, counted from the marker and not from the
    // request they belong to.
    std::int64_t lateMs = 0;
};

TEST_F(EchoingLine, ResynchroniseSkipsLateAnswersUpToItsEcho) {
    bool userAbort = false;
    // Nothing owed: nothing is sent.
    EXPECT_EQ(link.Resynchronise(userAbort), "");
    EXPECT_TRUE(port.writes.empty());

    // "yesprm" timed out; its answer and one more stray frame come 1 s late.
    ASSERT_EQ(link.SendMnemonic("yesprm", ""), "");
    // The wait runs out and "yesprm" stays owed, which is what makes the next Resynchronise send a
    // marker.
    EXPECT_EQ(link.AwaitAnswer().error, linktext::kNoAnswer);
    late = {"1B00324D", "1B00233E"};
    lateMs = 1000;
    EXPECT_EQ(link.Resynchronise(userAbort), "");
    EXPECT_FALSE(userAbort);
    // The echo settles the count whatever came before it: two frames arrived for one owed answer,
    // and neither is left to be taken for the next reply.
    EXPECT_EQ(link.owedAnswers(), 0);
    EXPECT_EQ(port.pending(), 0u);
    // The line is in step again: the next answer is the next request's.
    port.onWrite = [this](std::string_view) { port.deliver(hexBytes("1B025101 0574")); };
    ASSERT_EQ(link.SendMnemonic("RequestVers", ""), "");
    EXPECT_EQ(link.AwaitAnswer().mnemonic, "Version");
}

// With 3 unread markers the fourth is echoed. With 4 the fourth also gets a RequestSE, no fifth is
// sent, and the wait for the echo runs out.
TEST_F(EchoingLine, ResynchroniseResendsAMarkerTheDeviceCouldNotRead) {
    // After the third resend a "RequestSE" is taken for a stale one: the
    // echo is waited for, not asked for again.
    const struct {
        int unread;
        std::size_t markers;  // sent
        std::string_view error;
    } cases[] = {
        {3, 4, ""},
        {4, 4, linktext::kNoAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unread);
        bool userAbort = false;
        // Something must be owed, or Resynchronise would send nothing. The frame of "stop" is then
        // cleared from the writes so that their number counts markers alone.
        ASSERT_EQ(link.SendMnemonic("stop", ""), "");
        port.writes.clear();
        unreadMarkers = c.unread;
        EXPECT_EQ(link.Resynchronise(userAbort), c.error);
        EXPECT_EQ(port.writes.size(), c.markers);
    }
}

TEST_F(EchoingLine, ResynchroniseFailures) {
    bool userAbort = false;
    ASSERT_EQ(link.SendMnemonic("stop", ""), "");
    echo = false;
    EXPECT_EQ(link.Resynchronise(userAbort), linktext::kNoAnswer);
    // Has to stay above 0, since with nothing owed the next call would return without waiting and
    // could not be cancelled.
    EXPECT_GT(link.owedAnswers(), 0);

    pump.onPump = [this](int) { flags.LinkAbortFlag = 1; };
    // A cancel is no error: the text is empty and userAbort carries the outcome.
    EXPECT_EQ(link.Resynchronise(userAbort), "");
    EXPECT_TRUE(userAbort);

    // The pump callback still raises the cancel flag, yet the marker cannot be sent, and that is
    // what gets reported.
    port.setConnected(false);
    EXPECT_EQ(link.Resynchronise(userAbort), linktext::kSendPortClosed);
}

}  // namespace
