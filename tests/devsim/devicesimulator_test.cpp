// What the simulated device keeps of the words it is given, by programming
// type, and how its options are read.

#include "devicesimulator.h"

#include <gtest/gtest.h>

#include "link/blockpayload.h"
#include "link/initdata.h"
#include "link/linkframe.h"
#include "link/linkprotocol.h"
#include "testchip.h"

namespace {

struct Answer {
    std::uint8_t code = 0;
    std::string data;
};

Answer exchange(DeviceSimulator& device, std::uint8_t code, const std::string& dataHex) {
    FrameBytes frame;
    EXPECT_EQ(BuildFrame(code, dataHex, frame), kBuildOk);
    const auto replies = device.receive(frame);
    Answer answer;
    if (replies.size() == 1) EXPECT_EQ(ParseFrame(replies[0].bytes, answer.code, answer.data), kFrameValid);
    else ADD_FAILURE() << replies.size() << " replies";
    return answer;
}

TEST(DeviceSimulator, WordsKeepWhatTheProgrammingTypeHolds) {
    using namespace linkcode;
    const struct {
        const char* name;
        std::uint8_t progType;
        std::uint16_t progMask;
        std::uint16_t cfgMask;
        std::uint16_t dataMask;
        std::uint16_t prog;  // what FFFF reads back as
        std::uint16_t cfg;
        std::uint16_t data;
    } cases[] = {
        {"baseline", 0x01, 0x3FFF, 0x0FFF, 0x00FF, 0x0FFF, 0x0FFF, 0x00FF},
        {"mid-range", 0x02, 0x3FFF, 0x3FFF, 0x00FF, 0x3FFF, 0x3FFF, 0x00FF},
        {"enhanced mid-range", 0x03, 0x3FFF, 0x3FFF, 0x00FF, 0x3FFF, 0x3FFF, 0x00FF},
        {"PIC18", 0x04, 0xFFFF, 0xFFFF, 0x00FF, 0xFFFF, 0xFFFF, 0x00FF},
        {"PIC18 bytes two to a word", 0x04, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
        {"unknown type is mid-range", 0x09, 0xFFFF, 0xFFFF, 0xFFFF, 0x3FFF, 0x3FFF, 0x00FF},
        {"mask narrower than the core", 0x02, 0x00FF, 0x0F0F, 0x000F, 0x00FF, 0x0F0F, 0x000F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChipRecord chip = midRangeChip(4, 4);
        chip.ProgType = c.progType;
        chip.ProgMask = c.progMask;
        chip.CfgMask = c.cfgMask;
        chip.DataMask = c.dataMask;
        DeviceSimulator device{DevSimOptions{}};
        ASSERT_EQ(exchange(device, kInit, BuildInitData(chip)).code, kYesCommand);
        ASSERT_EQ(exchange(device, kProg, "").code, kYesCommand);
        ASSERT_EQ(exchange(device, kYesPrm, "").code, kRequestData);
        for (const char* block : {"000000FFFF", "002007FFFF", "002100FFFF"}) {
            std::string payload;
            ASSERT_TRUE(EncodeBlock(block, kBlockFormatWord, payload));
            ASSERT_EQ(exchange(device, kData, payload).code, kRequestData) << block;
        }
        ASSERT_EQ(exchange(device, kStop, "").code, kYesCommand);
        EXPECT_EQ(device.memory().word(0x0000, 0), c.prog);
        EXPECT_EQ(device.memory().word(0x2007, 0), c.cfg);
        EXPECT_EQ(device.memory().word(0x2100, 0), c.data);
    }
}

TEST(DeviceSimulator, RefusesTheFirmwareRecordAndShortInit) {
    ChipRecord chip = midRangeChip(4, 4);
    chip.ProgType = 0xFF;
    DeviceSimulator device{DevSimOptions{}};
    EXPECT_EQ(exchange(device, linkcode::kInit, BuildInitData(chip)).code, linkcode::kErrorF);
    EXPECT_EQ(exchange(device, linkcode::kInit, "0200").code, linkcode::kErrorF);
    EXPECT_FALSE(device.initialised());
}

TEST(DeviceSimulator, FramesMayArriveInPiecesAndTogether) {
    DeviceSimulator device{DevSimOptions{}};
    FrameBytes test;
    FrameBytes version;
    ASSERT_EQ(BuildFrame(linkcode::kTest, "0102", test), kBuildOk);
    ASSERT_EQ(BuildFrame(linkcode::kRequestVers, "", version), kBuildOk);
    const std::string stream = "\x00\x55" + test + version;
    EXPECT_TRUE(device.receive(std::string_view(stream).substr(0, 5)).empty());
    const auto replies = device.receive(std::string_view(stream).substr(5));
    ASSERT_EQ(replies.size(), 2u);
    // Line time: request and answer, 10 bits a byte at 19200 baud.
    EXPECT_EQ(replies[0].delayUs, static_cast<std::int64_t>(test.size() * 2) * 520);
}

TEST(DevSimOptions, Parse) {
    const struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{}, true},
        {{"--link", "/tmp/x", "--memory", "m.hex", "--no-line-time", "--error-chip"}, true},
        {{"--request-se", "3", "--silence", "5", "--bad-checksum", "7", "--close-after", "9"}, true},
        {{"--garbage", "00ff", "--error-write", "2100", "--error-read", "1fF", "--function-ms", "6000"}, true},
        {{"--version", "0203"}, true},
        {{"--version", "020"}, false},
        {{"--garbage", "0"}, false},
        {{"--request-se", "x"}, false},
        {{"--error-write", "1000000"}, false},
        {{"--link"}, false},
        {{"--bogus", "1"}, false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = parseDevSimOptions(c.args, error);
        EXPECT_EQ(options.has_value(), c.ok) << (c.args.empty() ? "" : c.args[0]);
        EXPECT_EQ(error.empty(), c.ok);
    }
    std::string error;
    const auto options = parseDevSimOptions({"--garbage", "00ff", "--error-read", "1fF"}, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->garbage, std::string("\x00\xff", 2));
    EXPECT_EQ(options->errorReadAt, 0x1FFu);
}

}  // namespace
