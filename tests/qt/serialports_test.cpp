// The serial devices of a machine, played by a folder tree: which are
// listed and what each is called, which port of the map leads to which, a
// stable name that outlives plugging the adapter in again, and the adapter's
// latency lowered and put back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QSettings>
#include <QTemporaryDir>

#include "fakeserialtree.h"
#include "qt/comportmap.h"
#include "qt/lowlatency.h"
#include "qt/portlist.h"
#include "qt/serialdevices.h"
#include "qt/sysfsattribute.h"
#include "scratchdir.h"

namespace {
// A port map in the scratch folder whose ten ports lead nowhere, so that
// the machine's own devices stay out of the list.
ComPortMap emptyMap(const ScratchDir& dir) {
    ComPortMap map(QString::fromStdString(dir.file("ports.ini")));
    for (int n = 1; n <= ComPortMap::kPortCount; ++n) map.setDevicePath(n, QString::fromStdString(dir.file("none")));
    return map;
}

// A board that presents itself as a USB modem, without a serial number.
FakeSerialTree::UsbAdapter acmBoard() {
    return {.node = "ttyACM0",
            .driver = "cdc_acm",
            .vendorId = "04d8",
            .productId = "000a",
            .maker = "Microchip Technology Inc.",
            .model = "CDC RS-232 Emulation Demo",
            .serialNumber = "",
            .latencyMs = std::nullopt,
            .number = "166:0",
            .usbPort = "1-3"};
}

UserIdentity owner() {
    UserIdentity user = UserIdentity::current();
    user.uid = ::geteuid();
    return user;
}
}  // namespace

TEST(SerialDevices, AdaptersFirstWithTheirNamesAndOnlyMachinePortsWithAUart) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    tree.addMachinePort("ttyS1", 0);
    tree.addMachinePort("ttyS0", 4);
    tree.plugIn(acmBoard());
    tree.plugIn(FakeSerialTree::UsbAdapter{});
    ScratchDir::write(tree.root() / "dev/tty0", "");
    ScratchDir::write(tree.root() / "dev/ttyUSBx", "");

    const auto devices = listSerialDevices(tree.roots());
    ASSERT_EQ(devices.size(), 3u);
    const std::string dev = (tree.root() / "dev/").string();
    const struct {
        std::string path, stable, driver, name, number;
        bool usb;
    } expected[] = {
        {dev + "ttyUSB0", dev + "serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0", "ftdi_sio",
         "FTDI FT232R USB UART (A10K3XYZ)", "188:0", true},
        {dev + "ttyACM0", "", "cdc_acm", "Microchip Technology Inc. CDC RS-232 Emulation Demo", "166:0", true},
        {dev + "ttyS0", "", "serial8250", "", "4:64", false},
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        EXPECT_EQ(devices[i].path, expected[i].path);
        EXPECT_EQ(devices[i].stableName, expected[i].stable);
        EXPECT_EQ(devices[i].driver, expected[i].driver);
        EXPECT_EQ(devices[i].adapterName(), expected[i].name);
        EXPECT_EQ(devices[i].number, expected[i].number);
        EXPECT_EQ(devices[i].onUsb(), expected[i].usb);
        EXPECT_EQ(devices[i].lastingName(), expected[i].stable.empty() ? expected[i].path : expected[i].stable);
    }
    // The stable name leads to the same description as the node.
    const auto byId = describeSerialDevice(devices[0].stableName, tree.roots());
    ASSERT_TRUE(byId);
    EXPECT_EQ(byId->path, devices[0].path);
    EXPECT_EQ(byId->serialNumber, "A10K3XYZ");
    EXPECT_FALSE(describeSerialDevice(dev + "ttyUSB7", tree.roots()));
}

// The operator maps COM1 to the FTDI adapter; it is unplugged, another
// adapter takes ttyUSB0, and the FTDI comes back as ttyUSB1: COM1 still
// leads to it.
TEST(PortList, AStableNameOutlivesPluggingTheAdapterInAgain) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    const ComPortMap map = emptyMap(dir);
    FakeSerialTree::UsbAdapter ftdi;
    tree.plugIn(ftdi);

    auto entries = listPorts(map, tree.roots(), owner());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].ports.empty());
    const auto mapping = mappingFor(entries[0], 1, map);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(*mapping, entries[0].device.stableName);
    ASSERT_TRUE(map.setDevicePath(1, QString::fromStdString(*mapping)));
    entries = listPorts(map, tree.roots(), owner());
    EXPECT_EQ(entries[0].ports, std::vector<int>{1});
    EXPECT_FALSE(mappingFor(entries[0], 1, map)) << "mapped already";

    tree.unplug(ftdi);
    tree.plugIn(FakeSerialTree::cp2102("ttyUSB0", "1-2"));
    ftdi.node = "ttyUSB1";
    ftdi.number = "188:1";
    tree.plugIn(ftdi);
    entries = listPorts(map, tree.roots(), owner());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].device.adapterName(), "Silicon Labs CP2102 USB to UART Bridge Controller (0001)");
    EXPECT_TRUE(entries[0].ports.empty());
    EXPECT_EQ(entries[1].device.path, (tree.root() / "dev/ttyUSB1").string());
    EXPECT_EQ(entries[1].ports, std::vector<int>{1});
    EXPECT_TRUE(entries[1].mappedName.empty()) << "the map names it by its stable name";
}

// A device only the map knows (the simulator's pseudo-terminal behind a
// link) is listed with the ports that lead to it, under the map's name;
// several ports may lead to one device; access is judged for the user.
TEST(PortList, DevicesTheMapLeadsToAndWhoMayOpenThem) {
    ScratchDir dir;
    FakeSerialTree tree(dir.file("machine"));
    const ComPortMap map = emptyMap(dir);
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string pts = ptsname(master);
    const std::string link = dir.file("brisel18-devsim");
    ASSERT_EQ(::symlink(pts.c_str(), link.c_str()), 0);
    tree.plugIn(FakeSerialTree::UsbAdapter{});
    map.setDevicePath(3, QString::fromStdString(link));
    map.setDevicePath(2, QString::fromStdString(link));
    map.setDevicePath(4, QString::fromStdString((tree.root() / "dev/ttyUSB0").string()));

    UserIdentity stranger;
    stranger.uid = ::geteuid() + 1;
    stranger.name = "stranger";
    for (const UserIdentity& user : {owner(), stranger}) {
        const auto entries = listPorts(map, tree.roots(), user);
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].ports, std::vector<int>{4});
        EXPECT_TRUE(entries[0].mappedName.empty());
        EXPECT_EQ(entries[0].accessible, user.uid == ::geteuid()) << "the node is rw for its owner and group only";
        EXPECT_EQ(entries[1].device.path, pts);
        EXPECT_EQ(entries[1].ports, (std::vector<int>{2, 3}));
        EXPECT_EQ(entries[1].mappedName, link);
        EXPECT_EQ(*mappingFor(entries[1], 5, map), link);
    }
    ::close(master);
}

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
