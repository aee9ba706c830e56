// The channel tests against a scripted device in simulated time: the field
// checks, every failure a pass can end with, and the cancel click during a
// wait.

#include <gtest/gtest.h>

#include <functional>

#include "channeltestsink.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "link/linkframe.h"
#include "link/linkprotocol.h"
#include "ops/channeltest.h"
#include "text/cp1251.h"

namespace {

using Line = RecordingSink::Line;

std::string frame(std::uint8_t code, std::string_view dataHex) {
    FrameBytes bytes;
    EXPECT_EQ(BuildFrame(code, dataHex, bytes), kBuildOk);
    return bytes;
}

std::string repeat(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(ChannelTestFields, PatternAndCountChecks) {
    const std::string kPatternError(channeltext::kPatternFieldError);
    const std::string kCountError(channeltext::kCountFieldError);
    const struct {
        ChannelTestKind kind;
        std::string pattern;
        const char* count;
        std::string error;
    } cases[] = {
        {ChannelTestKind::kDirect, "5555555555", "100", ""},
        {ChannelTestKind::kMirror, "aaaa", "2000", ""},
        {ChannelTestKind::kDirect, "", "100", ""},
        // A test frame carries 128 digits, the device's test buffer; a
        // longer pattern could never be sent.
        {ChannelTestKind::kDirect, repeat("5", 128), "100", ""},
        {ChannelTestKind::kDirect, repeat("5", 130), "100", kPatternError},
        {ChannelTestKind::kMirror, repeat("a", 130), "100", kPatternError},
        {ChannelTestKind::kDirect, "555", "100", kPatternError},
        {ChannelTestKind::kMirror, "55G5", "100", kPatternError},
        {ChannelTestKind::kDirect, "55 5", "100", kPatternError},
        // The pattern is checked first.
        {ChannelTestKind::kDirect, "5", "", kPatternError},
        {ChannelTestKind::kDirect, "55", "", kCountError},
        {ChannelTestKind::kDirect, "55", "10a", kCountError},
        {ChannelTestKind::kMirror, "55", "-5", kCountError},
        // A count of 0 would never reach its last pass.
        {ChannelTestKind::kDirect, "55", "0", kCountError},
        // The largest count the frame counter holds; a larger one is
        // refused, not wrapped round to 0 or 1.
        {ChannelTestKind::kDirect, "55", "4294967295", ""},
        {ChannelTestKind::kDirect, "55", "4294967296", kCountError},
        {ChannelTestKind::kDirect, "55", "4294967297", kCountError},
        {ChannelTestKind::kDirect, "55", "+5", kCountError},
        // The panel test checks nothing.
        {ChannelTestKind::kQorPanel, "5", "", ""},
    };
    for (const auto& c : cases) {
        const ChannelTestCheck check = CheckChannelTestFields(c.kind, c.pattern, c.count);
        EXPECT_EQ(check.error, c.error) << c.pattern << " / " << c.count;
        EXPECT_EQ(check.fields.has_value(), c.error.empty()) << c.pattern << " / " << c.count;
    }
    const ChannelTestCheck ok = CheckChannelTestFields(ChannelTestKind::kDirect, "55aa", "1500");
    ASSERT_TRUE(ok.fields);
    EXPECT_EQ(ok.fields->pattern, "55aa");
    EXPECT_EQ(ok.fields->count, 1500u);
}

TEST(ChannelTestFields, MirrorDataInvertsEveryByte) {
    EXPECT_EQ(MirrorData("55AA00"), "AA55FF");
    EXPECT_EQ(MirrorData("55aa0f"), "AA55F0");
    EXPECT_EQ(MirrorData(""), "");
}

// A device that answers each frame the host sends as the script says, and
// the link to it.
struct ScriptedRig {
    ScriptedRig() {
        port.onWrite = [this](std::string_view bytes) {
            std::uint8_t code = 0;
            std::string data;
            ASSERT_EQ(ParseFrame(bytes, code, data), kFrameValid);
            ++frames;
            if (reply) port.deliver(reply(code, data), 2);
        };
    }

    ChannelTestOutcome run(ChannelTestKind kind, std::string_view pattern, std::uint32_t count) {
        return RunChannelTest(link, kind, ChannelTestFields{std::string(pattern), count}, sink);
    }

    // A correct device: the pattern back, inverted for the mirror test.
    static std::string echo(std::uint8_t code, const std::string& data) {
        return frame(code, code == linkcode::kTestMir ? MirrorData(data) : data);
    }

    SimulatedClock clock;
    SimulatedLine port{clock};
    FakePump pump;
    LinkFlags flags;
    DeviceLink link{port, clock, pump, flags};
    RecordingSink sink;
    std::function<std::string(std::uint8_t, const std::string&)> reply = echo;
    int frames = 0;
};

class ScriptedDevice : public ::testing::Test, protected ScriptedRig {};

TEST_F(ScriptedDevice, HundredRightAnswersPassWithFullProgress) {
    const struct {
        ChannelTestKind kind;
        const char* pattern;
        std::string_view title;
    } cases[] = {
        {ChannelTestKind::kDirect, "55AA55AA55", channeltext::kDirectTitle},
        {ChannelTestKind::kMirror, "55AA55AA55", channeltext::kMirrorTitle},
        // Lower case goes out as typed and matches the device's upper case.
        {ChannelTestKind::kDirect, "aaaa", channeltext::kDirectTitle},
        {ChannelTestKind::kMirror, "aaaa", channeltext::kMirrorTitle},
        // Frames without data.
        {ChannelTestKind::kDirect, "", channeltext::kDirectTitle},
    };
    for (const auto& c : cases) {
        sink = {};
        frames = 0;
        EXPECT_EQ(run(c.kind, c.pattern, 100), ChannelTestOutcome::kPassed) << c.pattern;
        EXPECT_EQ(frames, 100);
        EXPECT_EQ(sink.position, 100);
        EXPECT_EQ(sink.maximum, 100);
        const std::vector<Line> expected{{std::string(c.title), false}, {std::string(channeltext::kPassed), false}};
        EXPECT_EQ(sink.lines, expected) << c.pattern;
    }
}

TEST_F(ScriptedDevice, StaleInputIsDrainedBeforeTheFirstFrame) {
    // A "Test" frame with other data, left over from an earlier run.
    port.deliver(frame(linkcode::kTest, "0102"));
    EXPECT_EQ(run(ChannelTestKind::kDirect, "55", 3), ChannelTestOutcome::kPassed);
}

TEST_F(ScriptedDevice, EachFaultEndsTheTestInRed) {
    const auto with = [](std::string bytes) {
        return [bytes](std::uint8_t, const std::string&) { return bytes; };
    };
    const struct {
        const char* name;
        ChannelTestKind kind;
        std::function<std::string(std::uint8_t, const std::string&)> reply;
        std::string_view error;
        int failingPass;
    } cases[] = {
        {"silence", ChannelTestKind::kDirect, with(""), channeltext::kNoAnswer, 1},
        {"bad checksum", ChannelTestKind::kDirect, with(hexBytes("1B 01 52 55 00")), channeltext::kBadFormat, 1},
        {"unknown code", ChannelTestKind::kDirect, with(frame(0x99, "55")), channeltext::kNotInProcedure, 1},
        {"mirror answer to direct", ChannelTestKind::kDirect, with(frame(linkcode::kTestMir, "55")),
         channeltext::kNotInProcedure, 1},
        {"direct answer to mirror", ChannelTestKind::kMirror, with(frame(linkcode::kTest, "AA")),
         channeltext::kNotInProcedure, 1},
        {"echo to mirror", ChannelTestKind::kMirror, with(frame(linkcode::kTestMir, "55")), channeltext::kWrongData, 1},
        {"wrong data", ChannelTestKind::kDirect, with(frame(linkcode::kTest, "56")), channeltext::kWrongData, 1},
        {"bad answer in pass 3",
         ChannelTestKind::kDirect,
         [n = 0](std::uint8_t code, const std::string& data) mutable {
             return ++n == 3 ? frame(code, "5555") : ScriptedRig::echo(code, data);
         },
         channeltext::kWrongData, 3},
    };
    // Each on a fresh line: a failed pass leaves its answer owed.
    for (const auto& c : cases) {
        ScriptedRig rig;
        rig.reply = c.reply;
        EXPECT_EQ(rig.run(c.kind, "55", 10), ChannelTestOutcome::kFailed) << c.name;
        EXPECT_EQ(rig.frames, c.failingPass) << c.name;
        EXPECT_EQ(rig.sink.position, c.failingPass) << c.name;
        ASSERT_EQ(rig.sink.lines.size(), 3u) << c.name;
        EXPECT_EQ(rig.sink.lines[1], (Line{std::string(c.error), true})) << c.name;
        EXPECT_EQ(rig.sink.lines[2], (Line{std::string(channeltext::kStopped), true})) << c.name;
    }
}

TEST_F(ScriptedDevice, SendFailuresEndTheFirstPass) {
    // 130 digits fit no test frame: nothing goes out.
    EXPECT_EQ(run(ChannelTestKind::kDirect, repeat("5", 130), 100), ChannelTestOutcome::kFailed);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(sink.lines[1], (Line{std::string(channeltext::kSendUnexpected), true}));

    sink = {};
    port.setConnected(false);
    EXPECT_EQ(run(ChannelTestKind::kMirror, "55", 100), ChannelTestOutcome::kFailed);
    EXPECT_EQ(sink.lines[1], (Line{std::string(channeltext::kPortClosed), true}));
    EXPECT_EQ(sink.lines[2], (Line{std::string(channeltext::kStopped), true}));
}

TEST_F(ScriptedDevice, CancelDuringAWaitEndsAtOnce) {
    reply = nullptr;  // the device never answers
    pump.onPump = [this](int calls) {
        if (calls == 3) flags.LinkAbortFlag = 1;
    };
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(run(ChannelTestKind::kDirect, "55", 100), ChannelTestOutcome::kCancelled);
    // Well before the five-second answer time-out.
    EXPECT_LT(clock.nowMs() - start, 1000);
    EXPECT_EQ(frames, 1);
    const std::vector<Line> expected{{std::string(channeltext::kDirectTitle), false},
                                     {std::string(channeltext::kCancelled), false}};
    EXPECT_EQ(sink.lines, expected);
}

TEST_F(ScriptedDevice, CancelWhileStaleInputIsDrainedSendsNothing) {
    // Frames left on the line; the cancel comes between two of them.
    for (int i = 0; i < 5; ++i) port.deliver(frame(linkcode::kTest, "01"));
    pump.onPump = [this](int calls) {
        if (calls == 2) flags.LinkAbortFlag = 1;
    };
    EXPECT_EQ(run(ChannelTestKind::kDirect, "55", 100), ChannelTestOutcome::kCancelled);
    EXPECT_EQ(frames, 0);
    const std::vector<Line> expected{{std::string(channeltext::kCancelled), false}};
    EXPECT_EQ(sink.lines, expected);
}

TEST_F(ScriptedDevice, LateAnswerOfACancelledTestIsNotTakenForTheNext) {
    // The device answers each frame 300 ms late, long after a cancel.
    reply = nullptr;
    port.onWrite = [this](std::string_view bytes) {
        std::uint8_t code = 0;
        std::string data;
        ASSERT_EQ(ParseFrame(bytes, code, data), kFrameValid);
        ++frames;
        port.deliver(frame(code, code == linkcode::kTestMir ? MirrorData(data) : data), 300);
    };
    pump.onPump = [this](int calls) {
        if (calls == 3) flags.LinkAbortFlag = 1;
    };
    EXPECT_EQ(run(ChannelTestKind::kDirect, "01", 100), ChannelTestOutcome::kCancelled);
    pump.onPump = nullptr;
    sink = {};
    // The late "Test" answer with 01 must not meet the mirror test's pass 1.
    EXPECT_EQ(run(ChannelTestKind::kMirror, "01", 3), ChannelTestOutcome::kPassed);
    EXPECT_EQ(sink.lines.back(), (Line{std::string(channeltext::kPassed), false}));
}

TEST_F(ScriptedDevice, QorPanelTestSendsNothingAndSaysSo) {
    port.deliver(frame(linkcode::kTest, "01"));
    EXPECT_EQ(run(ChannelTestKind::kQorPanel, "", 0), ChannelTestOutcome::kNotRun);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(port.pending(), 0u);  // the input is drained all the same
    const std::vector<Line> expected{{std::string(channeltext::kQorPanelNotDefined), false}};
    EXPECT_EQ(sink.lines, expected);
}

}  // namespace
