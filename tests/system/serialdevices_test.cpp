// The serial devices of a machine, played by a folder tree: which are
// listed and what each is called, and the stable name that leads to the
// same device as its node.

#include <gtest/gtest.h>

#include "fakeserialtree.h"
#include "scratchdir.h"
#include "system/serialdevices.h"

namespace {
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
