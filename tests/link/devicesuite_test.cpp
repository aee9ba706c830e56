// The message layer against the simulated device, once in process and once
// over a pseudo-terminal to the devsim program: the exchanges the device
// steps and the channel tests rely on, and the device faults they must
// survive.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "chipdb/chiprecord.h"
#include "deviceline.h"
#include "fakelineport.h"
#include "image/cp1251.h"
#include "image/hextext.h"
#include "link/devicelink.h"
#include "link/linktexts.h"

namespace {

ChipRecord smallMidRangeChip() {
    ChipRecord chip;
    chip.ProgType = 0x02;
    chip.ProgSize = 100;
    chip.ProgMask = 0x3FFF;
    chip.DataStart = 0x2100;
    chip.DataSize = 16;
    chip.DataMask = 0xFF;
    chip.IdStart = 0x2000;
    chip.IdSize = 4;
    chip.IdMask = 0x3FFF;
    chip.SignStart = 0x2006;
    chip.SignSize = 1;
    chip.SignMask = 0x3FFF;
    chip.CfgStart = 0x2007;
    chip.CfgSize = 1;
    chip.CfgMask = 0x3FFF;
    return chip;
}

struct Reply {
    std::string mnemonic;
    std::string data;
};

class DeviceSuite : public ::testing::TestWithParam<LineKind> {
protected:
    ~DeviceSuite() override {
        std::error_code ec;
        if (!m_memoryPath.empty()) std::filesystem::remove(m_memoryPath, ec);
    }

    void start(const std::vector<std::string>& args = {}) {
        m_link.reset();
        m_line.reset();
        m_line = makeDeviceLine(GetParam(), args);
        ASSERT_NE(m_line, nullptr);
        m_link = std::make_unique<DeviceLink>(m_line->port(), m_line->clock(), m_pump, m_flags);
        m_link->setCurrentChip(&m_chip);
        m_link->setLogSink(&m_log);
    }

    std::string memoryFile() {
        m_memoryPath = (std::filesystem::temp_directory_path() /
                        ("devsim-suite-" + std::to_string(::getpid()) + ".hex")).string();
        std::filesystem::remove(m_memoryPath);
        return m_memoryPath;
    }

    // One request and its answer; a send or receive error comes back as
    // the mnemonic "!" with the text as data.
    Reply ask(std::string_view mnemonic, std::string_view data = "") {
        const std::string sendError = m_link->SendMnemonic(mnemonic, data);
        if (!sendError.empty()) return {"!", sendError};
        return await();
    }
    Reply sendBlock(std::string_view text, int format) {
        const std::string sendError = m_link->SendDataBlock(text, format);
        if (!sendError.empty()) return {"!", sendError};
        return await();
    }
    Reply await() {
        const AwaitedAnswer answer = m_link->AwaitAnswer();
        if (!answer.error.empty()) return {"!", answer.error};
        return {answer.mnemonic, answer.data};
    }

    void program(const std::vector<std::pair<std::string, int>>& blocks) {
        ASSERT_EQ(ask("Init").mnemonic, "YesCommand");
        ASSERT_EQ(ask("Prog").mnemonic, "YesCommand");
        ASSERT_EQ(ask("yesprm").mnemonic, "RequestData");
        for (const auto& [text, format] : blocks) ASSERT_EQ(sendBlock(text, format).mnemonic, "RequestData") << text;
        ASSERT_EQ(ask("Stop").mnemonic, "YesCommand");
    }

    // Every word the device streams, by address; the answer that ended the
    // stream goes to last.
    std::map<std::uint32_t, std::uint16_t> readChip(Reply& last, int& blocks) {
        std::map<std::uint32_t, std::uint16_t> words;
        blocks = 0;
        last = ask("Read");
        if (last.mnemonic != "YesCommand") return words;
        for (;;) {
            last = ask("RequestData");
            if (last.mnemonic != "Data") return words;
            ++blocks;
            const std::uint32_t start = HexToValue(last.data.substr(0, 6)).value;
            for (std::size_t pos = 6, i = 0; pos < last.data.size(); pos += 4, ++i)
                words[start + static_cast<std::uint32_t>(i)] =
                    static_cast<std::uint16_t>(HexToValue(last.data.substr(pos, 4)).value);
        }
    }

    ChipRecord m_chip = smallMidRangeChip();
    FakePump m_pump;
    LinkFlags m_flags;
    FakeLogSink m_log;
    std::unique_ptr<DeviceLine> m_line;
    std::unique_ptr<DeviceLink> m_link;
    std::string m_memoryPath;
};

TEST_P(DeviceSuite, ChannelTestsAndVersion) {
    start();
    const struct {
        const char* mnemonic;
        const char* data;
        const char* answer;
        const char* answerData;
    } cases[] = {
        {"test", "55aa00", "Test", "55AA00"},
        {"testmir", "55AA00", "TestMir", "AA55FF"},
        {"test", "", "Test", ""},
        {"RequestVers", "", "Version", "0105"},
    };
    for (const auto& c : cases) {
        const Reply reply = ask(c.mnemonic, c.data);
        EXPECT_EQ(reply.mnemonic, c.answer) << c.mnemonic;
        EXPECT_EQ(reply.data, c.answerData) << c.mnemonic;
    }
}

TEST_P(DeviceSuite, ProgrammedWordsReadBackMaskedAndTheRestBlank) {
    start();
    program({{"0000003FFFFFFF1234", 2}, {"00210000AB1212", 1}, {"0020070000", 2}});
    Reply last;
    int blocks = 0;
    const auto words = readChip(last, blocks);
    EXPECT_EQ(last.mnemonic, "Stop");
    // 100 program words in blocks of 32, then one block for each small area.
    EXPECT_EQ(blocks, 4 + 1 + 1 + 1 + 1);
    EXPECT_EQ(words.size(), 100u + 16 + 4 + 1 + 1);
    const std::pair<std::uint32_t, std::uint16_t> expected[] = {
        {0x0000, 0x3FFF}, {0x0001, 0x3FFF}, {0x0002, 0x1234}, {0x0003, 0x3FFF}, {0x0063, 0x3FFF},
        {0x2100, 0x00AB}, {0x2101, 0x0012}, {0x2102, 0x00FF}, {0x2000, 0x3FFF}, {0x2007, 0x0000},
    };
    for (const auto& [address, value] : expected) EXPECT_EQ(words.at(address), value) << address;
}

TEST_P(DeviceSuite, FunctionZeroErasesEveryArea) {
    start();
    program({{"0000000000", 2}, {"0021000000", 1}});
    EXPECT_EQ(ask("Init").mnemonic, "YesCommand");
    EXPECT_EQ(ask("Function0").mnemonic, "YesWork");
    EXPECT_EQ(ask("YesPrm").mnemonic, "YesCommand");
    Reply last;
    int blocks = 0;
    const auto words = readChip(last, blocks);
    EXPECT_EQ(words.at(0x0000), 0x3FFF);
    EXPECT_EQ(words.at(0x2100), 0x00FF);
}

TEST_P(DeviceSuite, StepsOutOfOrderAreRefused) {
    start();
    EXPECT_EQ(ask("Prog").mnemonic, "ErrorF");
    EXPECT_EQ(ask("Function3").mnemonic, "ErrorF");
    EXPECT_EQ(ask("Init").mnemonic, "YesCommand");
    EXPECT_EQ(sendBlock("0000001234", 2).mnemonic, "ErrorF");
    EXPECT_EQ(ask("RequestData").mnemonic, "ErrorF");
}

TEST_P(DeviceSuite, FrameWithBadChecksumIsAskedAgain) {
    start();
    ASSERT_TRUE(m_line->port().write(hexBytes("1B00233F")));
    EXPECT_EQ(await().mnemonic, "RequestSE");
    EXPECT_EQ(ask("test", "01").mnemonic, "Test");
}

TEST_P(DeviceSuite, FirmwareUpgradeNeedsNoInit) {
    start();
    EXPECT_EQ(ask("UpGrade").mnemonic, "YesCommand");
    EXPECT_EQ(ask("YesPrm").mnemonic, "RequestData");
    EXPECT_EQ(sendBlock("000000FFFF0102", 2).mnemonic, "RequestData");
    EXPECT_EQ(ask("Stop").mnemonic, "YesCommand");
}

TEST_P(DeviceSuite, MemorySurvivesARestart) {
    const std::string memory = memoryFile();
    start({"--memory", memory});
    program({{"0000101111222233334444", 2}, {"00210F005A", 1}});
    start({"--memory", memory});
    ASSERT_EQ(ask("Init").mnemonic, "YesCommand");
    Reply last;
    int blocks = 0;
    const auto words = readChip(last, blocks);
    EXPECT_EQ(words.at(0x10), 0x1111);
    EXPECT_EQ(words.at(0x13), 0x0444);
    EXPECT_EQ(words.at(0x210F), 0x005A);
    EXPECT_EQ(words.at(0x14), 0x3FFF);
}

struct Fault {
    const char* name;
    std::vector<std::string> args;
    bool realTimeCostly;  // needs seconds of real time over a terminal
    std::vector<std::pair<std::string, std::string>> requests;  // mnemonic, data
    std::vector<Reply> replies;                                   // what each request gets
};

const std::string kNoAnswer(linktext::kNoAnswer);
const std::string kChannelFault(linktext::kChannelFault);
const std::string kReceiveUnexpected(linktext::kReceiveUnexpected);

class DeviceFaults : public DeviceSuite {};

TEST_P(DeviceFaults, Faults) {
    const Fault faults[] = {
        {"RequestSE every 2nd frame", {"--request-se", "2"}, false,
         {{"test", "01"}, {"test", "02"}, {"test", "02"}},
         {{"Test", "01"}, {"RequestSE", ""}, {"Test", "02"}}},
        {"programming fails at 000005", {"--error-write", "5"}, false,
         {{"Init", ""}, {"Prog", ""}, {"YesPrm", ""}, {"#", "0000001111222233334444555566667777"}, {"Stop", ""}},
         {{"YesCommand", ""}, {"YesCommand", ""}, {"RequestData", ""}, {"ErrorWrite", "0000056666"}, {"YesCommand", ""}}},
        {"reading fails at 002100", {"--error-read", "2100"}, false,
         {{"Init", ""}, {"Read", ""}, {"RequestData", ""}, {"RequestData", ""}, {"RequestData", ""}, {"RequestData", ""},
          {"RequestData", ""}},
         {{"YesCommand", ""}, {"YesCommand", ""}, {"Data", ""}, {"Data", ""}, {"Data", ""}, {"Data", ""},
          {"ErrorRead", "00210000FF"}}},
        {"chip does not answer", {"--error-chip"}, false,
         {{"Init", ""}, {"Function1", ""}, {"YesPrm", ""}},
         {{"YesCommand", ""}, {"YesWork", ""}, {"ErrorChip", ""}}},
        {"garbage before answers", {"--garbage", "00FF"}, false, {{"test", "AB"}}, {{"Test", "AB"}}},
        {"spoilt checksum", {"--bad-checksum", "2"}, false,
         {{"test", "01"}, {"test", "02"}}, {{"Test", "01"}, {"!", kChannelFault}}},
        {"slow function", {"--function-ms", "300"}, false,
         {{"Init", ""}, {"Function0", ""}, {"YesPrm", ""}}, {{"YesCommand", ""}, {"YesWork", ""}, {"YesCommand", ""}}},
        {"line closes mid-job", {"--close-after", "2"}, false,
         {{"test", "01"}, {"test", "02"}}, {{"Test", "01"}, {"!", kReceiveUnexpected}}},
        {"silent device", {"--silence", "1"}, true, {{"test", "01"}}, {{"!", kNoAnswer}}},
        {"function longer than the wait", {"--function-ms", "6000"}, true,
         {{"Init", ""}, {"Function0", ""}, {"YesPrm", ""}}, {{"YesCommand", ""}, {"YesWork", ""}, {"!", kNoAnswer}}},
    };
    for (const Fault& fault : faults) {
        if (fault.realTimeCostly && GetParam() == LineKind::kPty) continue;
        SCOPED_TRACE(fault.name);
        start(fault.args);
        for (std::size_t i = 0; i < fault.requests.size(); ++i) {
            const auto& [mnemonic, data] = fault.requests[i];
            const Reply reply = mnemonic == "#" ? sendBlock(data, 2) : ask(mnemonic, data);
            EXPECT_EQ(reply.mnemonic, fault.replies[i].mnemonic) << i;
            // Data blocks are checked elsewhere; here only their arrival counts.
            if (reply.mnemonic != "Data") {
                EXPECT_EQ(reply.data, fault.replies[i].data) << i;
            }
        }
    }
}

TEST_P(DeviceSuite, GarbageShowsInTheLevel1Line) {
    start({"--garbage", "00FF"});
    m_flags.DebugLevel = 1;
    ASSERT_EQ(ask("stop").mnemonic, "YesCommand");
    ASSERT_EQ(m_log.lines.size(), 2u);
    EXPECT_EQ(cp1251::toUtf8(m_log.lines[1]), "прм: 00FF1B00324D");
}

std::string lineName(const ::testing::TestParamInfo<LineKind>& info) {
    return info.param == LineKind::kPty ? "DevsimOverPty" : "InProcess";
}

INSTANTIATE_TEST_SUITE_P(Lines, DeviceSuite, ::testing::Values(LineKind::kInProcess, LineKind::kPty), lineName);
INSTANTIATE_TEST_SUITE_P(Lines, DeviceFaults, ::testing::Values(LineKind::kInProcess, LineKind::kPty), lineName);

}  // namespace
