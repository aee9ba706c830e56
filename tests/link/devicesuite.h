#pragma once
// The shared device suite: the message layer against the simulated device,
// the exchanges the device steps and the channel tests rely on, and the
// device faults they must survive. Each kind of line instantiates it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include "chipdb/chiprecord.h"
#include "deviceline.h"
#include "fakelineport.h"
#include "image/hextext.h"
#include "link/devicelink.h"

inline ChipRecord smallMidRangeChip() {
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

class DeviceFaults : public DeviceSuite {};

// Names the instances after their line, in test names and in messages.
inline void PrintTo(const LineMaker* maker, std::ostream* os) { *os << maker->name; }
inline std::string lineName(const ::testing::TestParamInfo<const LineMaker*>& info) { return info.param->name; }
