#include "chipdb/chipdbconvert.h"

#include <gtest/gtest.h>

#include <string>

#include "chipdbtestfiles.h"

namespace {

using Code = ChipDbError::Code;

TEST(ChipDbConvertTest, FailuresNameTheFileAndWriteNothing) {
    chipdbtest::TempFolder dir;
    const std::string cfg = (dir / "DataChip.cfg").string();
    const std::string txt = (dir / "DataChip.txt").string();
    struct Case {
        const char* name;
        std::string cfgBytes;  // empty: no such file
        std::string txtText;   // empty: no such file
        bool dump;
        Code code;
        std::string message;
    };
    const std::string oneRecord = chipdbtest::recordBytes({chipdbtest::makeChip("G", "c")});
    const Case cases[] = {
        {"dump of a missing file", "", "", true, Code::kIo, cfg + ": cannot open the file"},
        {"dump of a cut record", oneRecord + "abc", "", true, Code::kBadRecordFile,
         cfg + ": 10963 bytes are not a whole number of 10960-byte records"},
        {"build from a missing text", "", "", false, Code::kIo, txt + ": cannot open the file"},
        {"build from bad text", "", "[chip]\nChipName = \"c\"\nGroupName = \"g\"\nProgSise = 0x1\n", false,
         Code::kUnknownField, txt + ":4: unknown field 'ProgSise'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(cfg);
        std::filesystem::remove(txt);
        if (!c.cfgBytes.empty()) chipdbtest::writeFile(cfg, c.cfgBytes);
        if (!c.txtText.empty()) chipdbtest::writeFile(txt, c.txtText);
        const ChipDbError error = c.dump ? dumpChipDatabase(platformFileSystem(), cfg, txt)
                                         : buildChipDatabase(platformFileSystem(), txt, cfg);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        // The output is neither created nor left half-written.
        EXPECT_EQ(std::filesystem::exists(c.dump ? txt : cfg), c.dump ? !c.txtText.empty() : !c.cfgBytes.empty());
        EXPECT_FALSE(std::filesystem::exists(cfg + ".new") || std::filesystem::exists(txt + ".new"));
    }
}

TEST(ChipDbConvertTest, EmptyDatabaseDumpsToAHeaderAndBuildsBackEmpty) {
    chipdbtest::TempFolder dir;
    chipdbtest::writeFile(dir / "DataChip.cfg", "");
    ASSERT_TRUE(dumpChipDatabase(platformFileSystem(), dir / "DataChip.cfg", dir / "DataChip.txt").ok());
    EXPECT_EQ(chipdbtest::readFile(dir / "DataChip.txt").find("[chip]"), std::string::npos);
    ASSERT_TRUE(buildChipDatabase(platformFileSystem(), dir / "DataChip.txt", dir / "Out.cfg").ok());
    EXPECT_TRUE(std::filesystem::exists(dir / "Out.cfg"));
    EXPECT_EQ(chipdbtest::readFile(dir / "Out.cfg"), "");
}

}  // namespace
