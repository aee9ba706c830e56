// HEX files that no one here wrote: programs assembled by gpasm, as gpasm
// writes them and re-blocked by srec_cat into records of odd lengths, read by
// the codec and compared byte for byte with what srec_cat makes of the same
// file; then the words written back by the codec must convert to the same
// binary.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <vector>

#include "image/intelhexfile.h"
#include "scratchdir.h"

namespace {
bool haveTool(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

using ByteMap = std::map<std::uint32_t, std::uint8_t>;

struct Range {
    std::uint32_t first, last;
};

// The byte ranges a HEX file defines, as srec_info lists them.
std::vector<Range> definedRanges(const std::string& hexPath, const std::string& listing) {
    EXPECT_EQ(std::system(("srec_info '" + hexPath + "' -intel > '" + listing + "'").c_str()), 0);
    std::istringstream in(ScratchDir::read(listing));
    std::vector<Range> ranges;
    std::string line;
    while (std::getline(in, line)) {
        const auto dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        const auto start = line.find_last_of(" \t:", dash - 1) + 1;
        ranges.push_back({static_cast<std::uint32_t>(std::stoul(line.substr(start, dash - start), nullptr, 16)),
                          static_cast<std::uint32_t>(std::stoul(line.substr(dash + 3), nullptr, 16))});
    }
    return ranges;
}

// Every block of a HEX file as the codec reads it, and the bytes they mean.
struct CodecImage {
    std::vector<DataText> blocks;
    ByteMap bytes;
};

CodecImage readWithCodec(const std::string& path, HexWordFormat format) {
    IntelHexFile hex;
    hex.wordFormat = format;
    CodecImage image;
    EXPECT_TRUE(hex.openRead(path)) << hex.errorCode();
    DataText block;
    while (hex.readBlock(block) && !block.empty()) {
        image.blocks.push_back(block);
        std::uint32_t address = HexToValue(block.substr(0, 6)).value;
        for (std::size_t pos = 6; pos < block.size(); pos += 4, ++address) {
            const auto word = static_cast<std::uint16_t>(HexToValue(block.substr(pos, 4)).value);
            if (format == HexWordFormat::kWord) {
                image.bytes[2 * address] = static_cast<std::uint8_t>(word & 0xFF);
                image.bytes[2 * address + 1] = static_cast<std::uint8_t>(word >> 8);
            } else {
                EXPECT_EQ(word >> 8, 0);
                image.bytes[address] = static_cast<std::uint8_t>(word);
            }
        }
    }
    EXPECT_EQ(hex.errorCode(), 0) << hex.errorText();
    EXPECT_TRUE(hex.close());
    return image;
}

struct InteropCase {
    std::string source;  // under the test data folder
    const char* gpasmFormat;
    HexWordFormat format;
    // srec_cat writes the file again with records of this many bytes, so
    // that words are split between records; 0 keeps gpasm's records.
    int blockSize;
};

class GputilsInterop : public testing::TestWithParam<InteropCase> {};

TEST_P(GputilsInterop, CodecAgreesWithSrecCat) {
    for (const char* tool : {"gpasm", "srec_cat", "srec_info"})
        if (!haveTool(tool)) GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs it)";
    const InteropCase& c = GetParam();
    ScratchDir dir;
    const std::string source = std::string(BRISEL_TEST_DATA_DIR) + "/" + c.source;
    const std::string gpasmPath = dir.file("gpasm.hex");
    ASSERT_EQ(run("gpasm -a " + std::string(c.gpasmFormat) + " -o '" + gpasmPath + "' '" + source + "'"), 0);
    std::string hexPath = gpasmPath;
    if (c.blockSize > 0) {
        hexPath = dir.file("prog.hex");
        ASSERT_EQ(run("srec_cat '" + gpasmPath + "' -intel -o '" + hexPath + "' -intel -obs " +
                      std::to_string(c.blockSize)),
                  0);
    }
    ASSERT_EQ(run("srec_cat '" + hexPath + "' -intel -o '" + dir.file("ref.bin") + "' -binary"), 0);
    std::string expected = ScratchDir::read(dir.file("ref.bin"));
    const std::vector<Range> ranges = definedRanges(hexPath, dir.file("ranges.txt"));
    ASSERT_FALSE(ranges.empty());

    const CodecImage image = readWithCodec(hexPath, c.format);
    ByteMap unmatched = image.bytes;
    for (const Range& r : ranges) {
        for (std::uint32_t b = r.first; b <= r.last; ++b) {
            const auto it = unmatched.find(b);
            ASSERT_NE(it, unmatched.end()) << "byte " << std::hex << b << " not read";
            ASSERT_EQ(it->second, static_cast<std::uint8_t>(expected.at(b))) << "byte " << std::hex << b;
            unmatched.erase(it);
        }
    }
    // What is left are the halves a record left out of a word: erased.
    for (const auto& [address, value] : unmatched) {
        EXPECT_EQ(value, 0xFF) << "byte " << std::hex << address;
        if (address >= expected.size()) expected.resize(address + 1, '\0');
        expected[address] = '\xFF';
    }

    // Back out through the codec, eight words a record as images are saved.
    const std::string outPath = dir.file("out.hex");
    IntelHexFile writer;
    writer.wordFormat = c.format;
    ASSERT_TRUE(writer.openWrite(outPath));
    for (const DataText& block : image.blocks) {
        std::uint32_t address = HexToValue(block.substr(0, 6)).value;
        for (std::size_t pos = 6; pos < block.size(); pos += 8 * 4, address += 8) {
            ASSERT_TRUE(writer.writeBlock(ValueToHex(address, 6) + block.substr(pos, 8 * 4)))
                << writer.errorText();
        }
    }
    ASSERT_TRUE(writer.close());
    ASSERT_EQ(run("srec_cat '" + outPath + "' -intel -o '" + dir.file("out.bin") + "' -binary"), 0);
    EXPECT_TRUE(ScratchDir::read(dir.file("out.bin")) == expected) << "binaries differ";
}

const InteropCase kInteropCases[] = {
    {"asm/p16f84a.asm", "inhx8m", HexWordFormat::kWord, 0},
    {"asm/p16f84a.asm", "inhx8m", HexWordFormat::kByte, 0},
    {"asm/p16f877a.asm", "inhx32", HexWordFormat::kWord, 0},
    {"asm/p18f452.asm", "inhx32", HexWordFormat::kWord, 0},
};

INSTANTIATE_TEST_SUITE_P(Programs, GputilsInterop, testing::ValuesIn(kInteropCases), [](const auto& info) {
    std::string name = info.param.source.substr(4) + "_" + (info.param.format == HexWordFormat::kWord ? "words" : "bytes");
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The starter chips' samples, which touch both ends of every area, in
// records of one, three and five bytes: most words then lie across two
// records, and with one byte a record every word does.
std::vector<InteropCase> reblockedCases() {
    std::vector<InteropCase> cases;
    for (const char* chip : {"pic12f675", "pic16f84a", "pic16f628a", "pic16f877a", "pic18f452"})
        for (const int blockSize : {1, 3, 5})
            for (const HexWordFormat format : {HexWordFormat::kWord, HexWordFormat::kByte})
                cases.push_back({std::string("../chipdb/gpasm/") + chip + ".asm", "inhx32", format, blockSize});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Reblocked, GputilsInterop, testing::ValuesIn(reblockedCases()), [](const auto& info) {
    const std::string& source = info.param.source;
    const std::size_t slash = source.find_last_of('/');
    std::string name = source.substr(slash + 1, source.size() - slash - 5) + "_" +
                       (info.param.format == HexWordFormat::kWord ? "words" : "bytes") + "_by" +
                       std::to_string(info.param.blockSize);
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
}  // namespace
