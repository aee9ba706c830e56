#pragma once
// The shared device suite: the message layer against the simulated device,
// the exchanges the device steps and the channel tests rely on, and the
// device faults they must survive. Each kind of line instantiates it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "deviceline.h"
#include "fakelineport.h"
#include "link/devicelink.h"
#include "link/initdata.h"
#include "testchip.h"
#include "text/hextext.h"

struct Reply {
    std::string mnemonic;
    std::string data;
};

class DeviceSuite : public ::testing::TestWithParam<const LineMaker*> {
protected:
    ~DeviceSuite() override {
        std::error_code ec;
        if (!m_memoryPath.empty()) std::filesystem::remove(m_memoryPath, ec);
    }

    void start(const std::vector<std::string>& args = {}) {
        m_link.reset();
        m_line.reset();
        m_line = GetParam()->make(args);
        ASSERT_NE(m_line, nullptr);
        m_link = std::make_unique<DeviceLink>(m_line->port(), m_line->clock(), m_pump, m_flags);
        m_link->setLogSink(&m_log);
    }

    std::string memoryFile() {
        m_memoryPath = (std::filesystem::temp_directory_path() /
                        ("devsim-suite-" + std::to_string(::getpid()) + ".hex")).string();
        std::filesystem::remove(m_memoryPath);
        return m_memoryPath;
    }

    // One request and its answer; a send or receive error comes back as
    // the mnemonic "!" with the text as data. "init" without data carries
    // the suite's chip, as the device steps hand it over.
    Reply ask(std::string_view mnemonic, std::string_view data = "") {
        const std::string initData = BuildInitData(m_chip);
        if (LowerText(mnemonic) == "init" && data.empty()) data = initData;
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

    struct ReadOut {
        std::map<std::uint32_t, std::uint16_t> words;  // by address
        int blocks = 0;
        Reply last;  // the answer that ended the stream
    };
    ReadOut readChip() {
        ReadOut out;
        out.last = ask("Read");
        if (out.last.mnemonic != "YesCommand") return out;
        for (;;) {
            out.last = ask("RequestData");
            if (out.last.mnemonic != "Data") return out;
            ++out.blocks;
            const std::string& data = out.last.data;
            const std::uint32_t start = HexToValue(data.substr(0, 6)).value;
            for (std::size_t pos = 6, i = 0; pos < data.size(); pos += 4, ++i)
                out.words[start + static_cast<std::uint32_t>(i)] =
                    static_cast<std::uint16_t>(HexToValue(data.substr(pos, 4)).value);
        }
    }

    ChipRecord m_chip = midRangeChip(100, 16);
    FakePump m_pump;
    LinkFlags m_flags;
    FakeLogSink m_log;
    std::unique_ptr<DeviceLine> m_line;
    std::unique_ptr<DeviceLink> m_link;
    std::string m_memoryPath;
};

class DeviceFaults : public DeviceSuite {};

// Names the instances after their line, in test names and in messages.
inline void PrintTo(const LineMaker* maker, std::ostream* os) { *os << maker->name; }
inline std::string lineName(const ::testing::TestParamInfo<const LineMaker*>& info) { return info.param->name; }
