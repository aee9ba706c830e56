// The port list an operator chooses from, on a machine played by a folder
// tree: which port of the map leads to which device, a stable name that
// outlives plugging the adapter in again, and who may open each device.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "fakeserialtree.h"
#include "qt/comportmap.h"
#include "qt/portlist.h"
#include "scratchdir.h"

namespace {
// A port map in the scratch folder whose ten ports lead nowhere, so that
// the machine's own devices stay out of the list.
ComPortMap emptyMap(const ScratchDir& dir) {
    ComPortMap map(QString::fromStdString(dir.file("ports.ini")));
    for (int n = 1; n <= ComPortMap::kPortCount; ++n) map.setDevicePath(n, QString::fromStdString(dir.file("none")));
    return map;
}

UserIdentity owner() {
    UserIdentity user = UserIdentity::current();
    user.uid = ::geteuid();
    return user;
}
}  // namespace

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
