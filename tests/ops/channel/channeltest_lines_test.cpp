// The channel tests over real lines: the simulated device in process and as
// the devsim program on a pseudo-terminal, where both tests must pass, and a
// socat loopback, where every frame comes back unchanged: the direct test
// passes and the mirror test finds its data not inverted.

#include <gtest/gtest.h>

#include "channeltestsink.h"
#include "childprocess.h"
#include "deviceline.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "link/steadylinkclock.h"
#include "ops/channeltest.h"
#include "posixserialport.h"

namespace {

using Line = RecordingSink::Line;

class ChannelOverDevice : public ::testing::TestWithParam<const LineMaker*> {};

TEST_P(ChannelOverDevice, BothTestsPass) {
    auto line = GetParam()->make({});
    ASSERT_NE(line, nullptr);
    FakePump pump;
    LinkFlags flags;
    DeviceLink link(line->port(), line->clock(), pump, flags);
    const struct {
        ChannelTestKind kind;
        const char* pattern;
    } cases[] = {
        {ChannelTestKind::kDirect, "55AA55AA55"},
        {ChannelTestKind::kMirror, "55AA55AA55"},
        {ChannelTestKind::kDirect, "aaaa"},
        {ChannelTestKind::kMirror, "aaaa"},
        {ChannelTestKind::kMirror, "00FF1B0D0A1113"},
    };
    for (const auto& c : cases) {
        RecordingSink sink;
        EXPECT_EQ(RunChannelTest(link, c.kind, {c.pattern, 100}, sink), ChannelTestOutcome::kPassed) << c.pattern;
        EXPECT_EQ(sink.position, 100);
        ASSERT_FALSE(sink.lines.empty());
        EXPECT_EQ(sink.lines.back(), (Line{std::string(channeltext::kPassed), false})) << c.pattern;
    }
}

std::string lineName(const ::testing::TestParamInfo<const LineMaker*>& info) { return info.param->name; }

INSTANTIATE_TEST_SUITE_P(Lines, ChannelOverDevice, ::testing::Values(&kInProcessLine, &kDevsimPtyLine), lineName);

TEST(ChannelOverLoopback, DirectPassesAndMirrorFindsItsDataUnchanged) {
    ChildProcess socat({"socat", "-d", "-d", "pty,raw,echo=0", "exec:cat"}, ChildProcess::Stream::kStderr);
    if (!socat.started()) GTEST_SKIP() << "socat is not installed";
    const std::string text = socat.lineContaining("PTY is ");
    if (text.empty()) GTEST_SKIP() << "socat made no pseudo-terminal";
    PosixSerialPort port;
    std::string error;
    ASSERT_TRUE(port.open(text.substr(text.find("PTY is ") + 7), error)) << error;
    SteadyLinkClock clock;
    FakePump pump;
    LinkFlags flags;
    DeviceLink link(port, clock, pump, flags);

    RecordingSink direct;
    EXPECT_EQ(RunChannelTest(link, ChannelTestKind::kDirect, {"5555555555", 100}, direct), ChannelTestOutcome::kPassed);
    EXPECT_EQ(direct.position, 100);
    EXPECT_EQ(direct.lines.back(), (Line{std::string(channeltext::kPassed), false}));

    // The loopback's answer carries the mirror code, so it is a "TestMir"
    // answer; its data are the pattern, not the pattern inverted.
    RecordingSink mirror;
    EXPECT_EQ(RunChannelTest(link, ChannelTestKind::kMirror, {"5555555555", 100}, mirror), ChannelTestOutcome::kFailed);
    EXPECT_EQ(mirror.position, 1);
    const std::vector<Line> expected{{std::string(channeltext::kMirrorTitle), false},
                                     {std::string(channeltext::kWrongData), true},
                                     {std::string(channeltext::kStopped), true}};
    EXPECT_EQ(mirror.lines, expected);
}

}  // namespace
