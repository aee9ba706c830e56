// The checks of a port that will not open or runs slow: a machine played by
// a folder tree for the device, its group, ModemManager and the latency
// timer, judged for users who are and are not in the device's group; and
// real pseudo-terminals for an owner in another process and a terminal a
// user may not open.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "childprocess.h"
#include "fakeserialtree.h"
#include "pseudoterminal.h"
#include "scratchdir.h"
#include "system/portcheckup.h"

namespace {
using Problem = PortCheckup::Problem;

// A user who does not own the nodes the test makes; in the nodes' group
// now, after the next login, or not at all.
enum class Membership { kOwner, kNone, kAfterLogin, kNow };

UserIdentity user(Membership membership, gid_t group) {
    UserIdentity who;
    who.uid = membership == Membership::kOwner ? ::geteuid() : ::geteuid() + 1;
    who.name = "alice";
    if (membership == Membership::kNow) who.groups.push_back(group);
    if (membership == Membership::kNow || membership == Membership::kAfterLogin) who.databaseGroups.push_back(group);
    return who;
}

struct Row {
    const char* name;
    Membership membership;
    // Changes to the machine after the FTDI adapter is plugged in.
    std::function<void(FakeSerialTree&)> setUp;
    const char* asked;  // node under dev
    std::vector<Problem> problems;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

FakeSerialTree::UsbAdapter withDriver(const char* driver) {
    FakeSerialTree::UsbAdapter adapter;
    adapter.driver = driver;
    return adapter;
}

const Row kRows[] = {
    {"AllWellForTheOwner", Membership::kOwner, nullptr, "ttyUSB0", {}},
    {"AllWellForAMember", Membership::kNow, nullptr, "ttyUSB0", {}},
    {"MissingDevice", Membership::kOwner, nullptr, "ttyUSB3", {Problem::kMissing}},
    {"NotInTheGroup", Membership::kNone, nullptr, "ttyUSB0", {Problem::kNoAccess}},
    {"InTheGroupAfterTheNextLogin", Membership::kAfterLogin, nullptr, "ttyUSB0", {Problem::kNoAccess}},
    {"ModemManagerRunning", Membership::kOwner, [](FakeSerialTree& t) { t.addProcess(812, "ModemManager"); },
     "ttyUSB0", {Problem::kModemManager}},
    {"ModemManagerToldToLeaveIt", Membership::kOwner,
     [](FakeSerialTree& t) {
         t.addProcess(812, "ModemManager");
         t.setUdevProperty("188:0", "E:ID_MM_DEVICE_IGNORE=1");
     },
     "ttyUSB0", {}},
    {"ModemManagerLeavesMachinePorts", Membership::kOwner,
     [](FakeSerialTree& t) {
         t.addProcess(812, "ModemManager");
         t.addMachinePort("ttyS0", 4);
     },
     "ttyS0", {}},
    // A timer the driver does not lower and the user may not write.
    {"TimerThatStays", Membership::kNow,
     [](FakeSerialTree& t) {
         t.unplug({});
         t.plugIn(withDriver("ftdi_clone"));
     },
     "ttyUSB0", {Problem::kSlowLatency}},
    // The owner of the fake sysfs file may write it, as root may the real.
    {"TimerTheUserMayWrite", Membership::kOwner,
     [](FakeSerialTree& t) {
         t.unplug({});
         t.plugIn(withDriver("ftdi_clone"));
     },
     "ttyUSB0", {}},
};

class PortCheckupRows : public ::testing::TestWithParam<Row> {};

TEST_P(PortCheckupRows, FindsWhatKeepsThePortFromWorking) {
    const Row& row = GetParam();
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    tree.plugIn({});
    if (row.setUp) row.setUp(tree);
    const std::string path = (tree.root() / "dev" / row.asked).string();
    struct stat node {};
    ::stat((tree.root() / "dev/ttyUSB0").c_str(), &node);

    const PortCheckup checkup = checkPort(path, tree.roots(), user(row.membership, node.st_gid), false);
    EXPECT_EQ(checkup.problems(), row.problems);
    EXPECT_EQ(checkup.asked, path);
    const auto has = [&](Problem p) { return std::count(row.problems.begin(), row.problems.end(), p) != 0; };
    if (has(Problem::kMissing)) {
        ASSERT_EQ(checkup.present.size(), 1u);
        EXPECT_EQ(checkup.present[0].path, (tree.root() / "dev/ttyUSB0").string());
        return;
    }
    EXPECT_EQ(checkup.access.gid, node.st_gid);
    EXPECT_EQ(checkup.access.group, groupName(node.st_gid));
    EXPECT_TRUE(checkup.access.groupMayUse);
    EXPECT_EQ(checkup.access.inGroupNow, row.membership == Membership::kNow);
    EXPECT_EQ(checkup.access.inGroupAfterLogin,
              row.membership == Membership::kNow || row.membership == Membership::kAfterLogin);
    if (has(Problem::kNoAccess)) {
        EXPECT_EQ(joinGroupCommand(checkup), "sudo usermod -aG " + checkup.access.group + " alice");
    }
    if (has(Problem::kModemManager)) {
        EXPECT_EQ(checkup.modemManager.pid, 812);
        EXPECT_EQ(checkup.modemManager.rule,
                  "ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"");
    }
    if (std::string(row.asked) == "ttyUSB0") {
        EXPECT_EQ(checkup.latency.timerMs, 16);
        EXPECT_EQ(checkup.latencyLowered(), !has(Problem::kSlowLatency));
    }
}

INSTANTIATE_TEST_SUITE_P(Machine, PortCheckupRows, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(PortCheckup, AnotherProcessHoldingTheTerminalIsNamed) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.pts().empty());
    ChildProcess holder({BRISEL_LOCKHOLDER_PATH, pty.pts()}, ChildProcess::Stream::kStdout);
    const std::string said = holder.lineContaining("");
    ASSERT_EQ(said.rfind("open\t", 0), 0u) << said;
    const pid_t pid = static_cast<pid_t>(std::stol(said.substr(5)));

    const PortCheckup checkup = checkPort(pty.pts(), SystemRoots(), UserIdentity::current());
    EXPECT_EQ(checkup.problems(), std::vector<Problem>{Problem::kHeld});
    ASSERT_TRUE(checkup.holder);
    EXPECT_EQ(checkup.holder->pid, pid);
    EXPECT_EQ(checkup.holder->program, "lockholder");
    EXPECT_EQ(checkup.holder->device, pty.pts());
    EXPECT_TRUE(checkup.access.allowed);
    EXPECT_FALSE(checkup.latency.timerMs) << "a pseudo-terminal has no timer";
}

// Read and write for its owner only, judged for a user who is neither the
// owner nor root: refused, with the terminal's group and the command that
// would let the user in.
TEST(PortCheckup, ATerminalAnotherUserMayNotOpen) {
    PseudoTerminal pty;
    ASSERT_FALSE(pty.pts().empty());
    ASSERT_EQ(::chmod(pty.pts().c_str(), 0600), 0);
    struct stat node {};
    ASSERT_EQ(::stat(pty.pts().c_str(), &node), 0);
    UserIdentity nobody;
    nobody.uid = node.st_uid == 65534 ? 65533 : 65534;
    nobody.name = "nobody";
    nobody.groups = nobody.databaseGroups = {65534};

    const PortCheckup checkup = checkPort(pty.pts(), SystemRoots(), nobody);
    EXPECT_EQ(checkup.problems(), std::vector<Problem>{Problem::kNoAccess});
    EXPECT_FALSE(checkup.access.allowed);
    EXPECT_FALSE(checkup.access.groupMayUse);
    EXPECT_EQ(checkup.access.group, groupName(node.st_gid));
    EXPECT_FALSE(checkup.holder);
}

TEST(PortCheckup, AMissingDeviceListsThoseThereAre) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    tree.addMachinePort("ttyS0", 4);
    const PortCheckup checkup = checkPort(dir.file("machine/dev/serial/by-id/usb-gone"), tree.roots(),
                                          UserIdentity::current());
    EXPECT_EQ(checkup.problems(), std::vector<Problem>{Problem::kMissing});
    EXPECT_FALSE(checkup.device);
    ASSERT_EQ(checkup.present.size(), 1u);
    EXPECT_EQ(checkup.present[0].kernelName, "ttyS0");
}
}  // namespace
