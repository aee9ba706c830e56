// The adapter's latency timer lowered to 1 ms while its port is open and
// put back where it was changed, against a folder tree that plays sysfs and
// a real pseudo-terminal, which has no timer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "fakeserialtree.h"
#include "scratchdir.h"
#include "system/lowlatency.h"
#include "system/serialdevices.h"
#include "system/sysfsattribute.h"

TEST(LowLatency, TheTimerGoesTo1MsAndBackWhereItWasChanged) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    FakeSerialTree::UsbAdapter ftdi;
    FakeSerialTree::UsbAdapter fast = ftdi;
    fast.node = "ttyUSB1";
    fast.usbPort = "1-4";
    fast.latencyMs = 1;
    const FakeSerialTree::UsbAdapter none = FakeSerialTree::cp2102("ttyUSB2", "1-2");
    const struct {
        FakeSerialTree::UsbAdapter adapter;
        std::optional<int> whileOpen;
        std::string afterClose;
    } cases[] = {
        {ftdi, 1, "16"},
        {fast, 1, "1"},
        {none, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter.node);
        const auto device = describeSerialDevice(tree.plugIn(c.adapter), tree.roots());
        ASSERT_TRUE(device);
        const std::string timer = portAttributePath(*device, tree.roots(), "latency_timer");
        {
            LowLatency latency;
            latency.lower(*device, -1, tree.roots());
            EXPECT_EQ(latency.timerMs(), c.whileOpen);
            EXPECT_EQ(latency.refusal(), "");
            if (c.whileOpen) {
                EXPECT_EQ(readAttribute(timer), "1");
            }
            latency.restore();
            EXPECT_EQ(readAttribute(timer).value_or(""), c.afterClose);
            // Once put back, nothing more is written, not even at the end.
            if (c.whileOpen) ScratchDir::write(timer, "8\n");
        }
        if (c.whileOpen) {
            EXPECT_EQ(readAttribute(timer), "8");
        }
    }
}

// A change still held when the port goes away is put back all the same; a
// pseudo-terminal has neither flag nor timer, and lowering it changes
// nothing.
TEST(LowLatency, PutBackAtTheEndAndHarmlessOnAPseudoTerminal) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    const auto device = describeSerialDevice(tree.plugIn(FakeSerialTree::UsbAdapter{}), tree.roots());
    ASSERT_TRUE(device);
    {
        LowLatency latency;
        latency.lower(*device, -1, tree.roots());
        EXPECT_EQ(readAttribute(portAttributePath(*device, tree.roots(), "latency_timer")), "1");
    }
    EXPECT_EQ(readAttribute(portAttributePath(*device, tree.roots(), "latency_timer")), "16");

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    const auto pts = describeSerialDevice(ptsname(master));
    ASSERT_TRUE(pts);
    EXPECT_EQ(pts->kernelName, "");
    LowLatency latency;
    latency.lower(*pts, slave);
    EXPECT_FALSE(latency.timerMs());
    latency.restore();
    ::close(slave);
    ::close(master);
}
