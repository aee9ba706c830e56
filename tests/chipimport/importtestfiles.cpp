#include "importtestfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "chipdb/chipdbtext.h"
#include "chipdbtestfiles.h"
#include "text/hextext.h"

namespace importtest {

bool haveGputils() { return std::filesystem::exists(kGputilsDir / "header" / "p16f84a.inc"); }

std::vector<ChipRecord> readTextDatabase(const std::filesystem::path& path) {
    const ChipDbText parsed = parseChipDbText(chipdbtest::readFile(path), path.filename().string());
    EXPECT_TRUE(parsed.error.ok()) << parsed.error.message;
    return parsed.records;
}

const ChipRecord* findChip(const std::vector<ChipRecord>& records, const std::string& name) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const ChipRecord& r) { return r.ChipName == name; });
    return it == records.end() ? nullptr : &*it;
}

std::map<std::uint32_t, std::uint8_t> hexFileBytes(const std::filesystem::path& path) {
    std::map<std::uint32_t, std::uint8_t> bytes;
    std::istringstream lines(chipdbtest::readFile(path));
    std::uint32_t upper = 0;
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const auto field = [&](std::size_t at, std::size_t digits) {
            const ParsedValue v = HexToValue(line.substr(at, digits));
            EXPECT_FALSE(v.error) << line;
            return v.value;
        };
        EXPECT_EQ(line[0], ':') << line;
        const std::uint32_t count = field(1, 2);
        const std::uint32_t address = field(3, 4);
        const std::uint32_t type = field(7, 2);
        EXPECT_EQ(line.size(), 11 + 2 * count) << line;
        if (type == 0x04) upper = field(9, 4) << 16;
        if (type != 0x00) continue;
        for (std::uint32_t k = 0; k < count; ++k) bytes[upper + address + k] = static_cast<std::uint8_t>(field(9 + 2 * k, 2));
    }
    return bytes;
}

}  // namespace importtest

namespace importtest {

HexWordFormat imageFormat(const ChipRecord& chip) {
    const bool wide = (chip.hasProgArea() && chip.ProgMask > 0xFF) || (chip.hasDataArea() && chip.DataMask > 0xFF) ||
                      (chip.hasIdArea() && chip.IdMask > 0xFF) || (chip.hasCfgArea() && chip.CfgMask > 0xFF);
    return wide ? HexWordFormat::kWord : HexWordFormat::kByte;
}

}  // namespace importtest
