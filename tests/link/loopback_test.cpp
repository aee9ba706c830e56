// The channel test's request over a line that no one here wrote: socat makes
// a pseudo-terminal whose bytes come straight back through cat, so a "test"
// frame returns unchanged and reads as the device's "Test" answer.

#include <gtest/gtest.h>

#include "childprocess.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "link/linkprotocol.h"
#include "link/steadylinkclock.h"
#include "posixserialport.h"

namespace {

TEST(SocatLoopback, TestRequestComesBackAsItsEcho) {
    ChildProcess socat({"socat", "-d", "-d", "pty,raw,echo=0", "exec:cat"}, ChildProcess::Stream::kStderr);
    if (!socat.started()) GTEST_SKIP() << "socat is not installed";
    const std::string line = socat.lineContaining("PTY is ");
    if (line.empty()) GTEST_SKIP() << "socat made no pseudo-terminal";
    const std::string path = line.substr(line.find("PTY is ") + 7);

    PosixSerialPort port;
    std::string error;
    ASSERT_TRUE(port.open(path, error)) << error;
    SteadyLinkClock clock;
    FakePump pump;
    LinkFlags flags;
    DeviceLink link(port, clock, pump, flags);

    const std::string pattern = "000B60023FFF3FFF00FF1B1B";
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_EQ(link.SendRequest(linkcode::kTest, pattern), kSent);
        const LinkAnswer answer = link.WaitAnswer(DeviceLink::kAnswerTimeoutMs);
        ASSERT_EQ(answer.result, kReceived) << pass;
        EXPECT_EQ(answer.mnemonic, "Test");
        EXPECT_EQ(answer.data, pattern);
    }
}

}  // namespace
